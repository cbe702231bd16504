/*
 * Keeps track of voices without making any sound, ending each non-looping one once Update has
 * counted down its clip's length.
 */
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_clip.h"

namespace engine {

VoiceId NullAudioDevice::Play(const AudioClip& clip, float volume, bool loop, bool music) {
  VoiceId id = next_++;
  voices_[id] = Voice{&clip, volume, loop, music, clip.length()};
  return id;
}

void NullAudioDevice::SetVolume(VoiceId voice, float volume) {
  // An id whose voice has already ended is ignored.
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.volume = volume;
}

void NullAudioDevice::Update(double dt) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    if (!it->second.loop) {
      it->second.remaining -= dt;
      if (it->second.remaining <= 0) {
        // Erasing yields the next voice, so the step below is skipped.
        it = voices_.erase(it);
        continue;
      }
    }
    ++it;
  }
}

}  // namespace engine
