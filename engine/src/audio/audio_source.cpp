/*
 * Plays one main sound and any number of overlapping one-shots through the current Runtime's audio
 * device. The component keeps a Voice for each sound it started, and uses the ids in them to
 * change volume, stop or ask what is still playing. Without a device, nothing starts.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/runtime.h"

namespace engine {

AudioDevice* AudioSource::Device() {
  Runtime* r = Runtime::Current();
  return r ? &r->audio() : nullptr;
}

void AudioSource::SetVolume(float v) {
  // Clamped before the comparison, so 1.5 on a source already at 1 changes nothing.
  v = Clamp01(v);
  if (v == volume_) return;
  volume_ = v;
  ApplyVolumes();
}

void AudioSource::SetMute(bool m) {
  if (m == mute_) return;
  mute_ = m;
  ApplyVolumes();
}

// Each Voice keeps its own scale, so the level can be worked out again for sounds already started.
void AudioSource::ApplyVolumes() {
  AudioDevice* device = Device();
  if (!device) return;
  if (main_) device->SetVolume(main_->id, Effective(main_->scale));
  for (const Voice& v : oneShots_) device->SetVolume(v.id, Effective(v.scale));
}

void AudioSource::PruneFinished() {
  AudioDevice* device = Device();
  if (!device) return;
  if (main_ && !device->IsPlaying(main_->id)) main_.reset();
  std::erase_if(oneShots_, [device](const Voice& v) { return !device->IsPlaying(v.id); });
}

// Restarts the main sound and leaves one-shots alone. With no clip set, the old sound still stops.
void AudioSource::Play() {
  AudioDevice* device = Device();
  if (!device) return;
  if (main_) device->Stop(main_->id);
  main_.reset();
  if (!clip) return;
  main_ = Voice{device->Play(*clip, Effective(1), loop, music), clip, 1};
}

void AudioSource::Stop() {
  AudioDevice* device = Device();
  if (device) {
    if (main_) device->Stop(main_->id);
    for (const Voice& v : oneShots_) device->Stop(v.id);
  }
  // The records go even when there is no device left to tell.
  main_.reset();
  oneShots_.clear();
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  AudioDevice* device = Device();
  if (!device || !oneShot) return;
  PruneFinished();  // keeps the list as short as what is sounding
  // Negative scales become 0, but there is no upper limit here.
  const float scale = std::max(0.0f, volumeScale);
  oneShots_.push_back(Voice{device->Play(*oneShot, Effective(scale), false, music), oneShot, scale});
}

// Asks the device, because the records may include sounds that have ended since the last prune.
bool AudioSource::isPlaying() const {
  AudioDevice* device = Device();
  if (!device) return false;
  if (main_ && device->IsPlaying(main_->id)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [device](const Voice& v) { return device->IsPlaying(v.id); });
}

void AudioSource::OnEnable() {
  volume_ = Clamp01(volume_);  // as read from a scene file
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
