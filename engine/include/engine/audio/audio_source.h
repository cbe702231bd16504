#pragma once
// A sound player on a scene object. Its main voice plays `clip` (Play, Stop);
// PlayOneShot adds voices that overlap each other and the main voice until they
// end or Stop cuts them all. Every voice sounds at volume × (mute ? 0 : 1)
// (a one-shot also × its own scale), kept in step on the device whenever the
// volume or the mute flag changes. Music sources go to the device's reserved
// music channels. Hiding or destroying the object stops its voices.
#include <memory>
#include <optional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/object/component.h"

namespace engine {

class AudioSource : public Behaviour {
  ENGINE_COMPONENT(AudioSource)
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;  // plays the clip each time the source is enabled
  bool music = false;

  float volume() const { return volume_; }
  void SetVolume(float v);  // clamped to 0..1
  bool mute() const { return mute_; }
  void SetMute(bool m);

  // (Re)starts the main voice with the current clip from its beginning; nothing without a clip.
  void Play();
  // Stops the main voice and every one-shot.
  void Stop();
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1);
  // Whether the main voice or any one-shot is still sounding.
  bool isPlaying() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("clip", &AudioSource::clip);
    f("volume", &AudioSource::volume_);
    f("mute", &AudioSource::mute_);
    f("loop", &AudioSource::loop);
    f("playOnAwake", &AudioSource::playOnAwake);
    f("music", &AudioSource::music);
  }

 private:
  struct Voice {
    VoiceId id;
    std::shared_ptr<AudioClip> clip;  // kept alive while the device plays it
    float scale;
  };
  static AudioDevice* Device();
  float Effective(float scale) const { return mute_ ? 0.0f : volume_ * scale; }
  void ApplyVolumes();
  void PruneFinished();

  float volume_ = 1;
  bool mute_ = false;
  std::optional<Voice> main_;
  std::vector<Voice> oneShots_;
};

}  // namespace engine
