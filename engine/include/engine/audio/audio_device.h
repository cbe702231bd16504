#pragma once
// The sound device behind AudioSource. A voice is one playing clip. The SDL
// front end implements it on SDL2_mixer; the null device keeps the same state
// (a voice plays for its clip's length unless it loops), for headless runs.
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace engine {

class AudioClip;
using VoiceId = std::uint64_t;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // `music` voices go to the channels reserved for music.
  virtual VoiceId Play(const AudioClip& clip, float volume, bool loop, bool music) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual bool IsPlaying(VoiceId voice) const = 0;
  // Once per frame with the frame's delta.
  virtual void Update(double dt) = 0;
};

class NullAudioDevice final : public AudioDevice {
 public:
  VoiceId Play(const AudioClip& clip, float volume, bool loop, bool music) override;
  void SetVolume(VoiceId voice, float volume) override;
  void Stop(VoiceId voice) override { voices_.erase(voice); }
  bool IsPlaying(VoiceId voice) const override { return voices_.count(voice) > 0; }
  void Update(double dt) override;

  struct Voice {
    const AudioClip* clip;
    float volume;
    bool loop;
    bool music;
    double remaining;
  };
  const std::unordered_map<VoiceId, Voice>& voices() const { return voices_; }

 private:
  VoiceId next_ = 1;
  std::unordered_map<VoiceId, Voice> voices_;
};

}  // namespace engine
