#pragma once
// The sound device on SDL2_mixer. Sixteen mixer channels: the first two are
// reserved for music voices (cross-fades step their volumes each frame), the
// others play effects. Each voice is one channel; a voice id remembers the
// channel's generation, so a channel reused by a later sound no longer
// answers for the old voice. Clips are decoded once per file.
//
// Without a usable sound device (the mixer cannot open one, or SDL's driver
// is "dummy"), or for a clip that cannot be loaded, nothing crashes: it is
// logged once and those voices behave as on the engine's null device.
#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_device.h"

namespace sdl {

class MixerAudioDevice final : public engine::AudioDevice {
 public:
  static constexpr int kChannels = 16;
  static constexpr int kMusicChannels = 2;

  MixerAudioDevice();
  ~MixerAudioDevice() override;
  MixerAudioDevice(const MixerAudioDevice&) = delete;
  MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

  // Whether a real device is open (else every voice is simulated).
  bool open() const { return open_; }

  engine::VoiceId Play(const engine::AudioClip& clip, float volume, bool loop, bool music) override;
  void SetVolume(engine::VoiceId voice, float volume) override;
  void Stop(engine::VoiceId voice) override;
  bool IsPlaying(engine::VoiceId voice) const override;
  void Update(double dt) override;

 private:
  struct Voice {
    int channel = -1;                // mixer channel, or -1 when simulated
    std::uint64_t generation = 0;    // the channel's generation when it started
    engine::VoiceId simulated = 0;   // the null device's voice when simulated
  };
  Mix_Chunk* Chunk(const std::string& file);
  int PickChannel(bool music);
  bool Live(const Voice& v) const;

  bool open_ = false;
  bool audioInit_ = false;
  engine::NullAudioDevice fallback_;
  engine::VoiceId next_ = 1;
  std::unordered_map<engine::VoiceId, Voice> voices_;
  std::array<std::uint64_t, kChannels> generation_{};
  std::unordered_map<std::string, Mix_Chunk*> chunks_;  // null: could not be loaded
};

// The sound device for this machine: the mixer when a device opens, else
// the engine's null device.
std::shared_ptr<engine::AudioDevice> CreateAudioDevice();

// The sound device opened on a thread of its own (finding and opening a
// device can take a tenth of a second, which the first frame must not wait
// for). Until it is there, voices play silently for their length, as on the
// null device; Update takes the device over once it is open, and moves the
// looped voices still playing (music started meanwhile) onto it at their
// volume. A one-shot sound started before then ends silently at its length.
class LateAudioDevice final : public engine::AudioDevice {
 public:
  // `open` runs on the opening thread and gives the device.
  explicit LateAudioDevice(std::function<std::shared_ptr<engine::AudioDevice>()> open = CreateAudioDevice);
  ~LateAudioDevice() override;
  LateAudioDevice(const LateAudioDevice&) = delete;
  LateAudioDevice& operator=(const LateAudioDevice&) = delete;

  engine::VoiceId Play(const engine::AudioClip& clip, float volume, bool loop, bool music) override;
  void SetVolume(engine::VoiceId voice, float volume) override;
  void Stop(engine::VoiceId voice) override;
  bool IsPlaying(engine::VoiceId voice) const override;
  void Update(double dt) override;
  // Waits for the opening (at quit, before the mixer is closed).
  void Join();

 private:
  struct Voice {
    bool real;
    engine::VoiceId id;
  };
  std::thread opener_;
  std::atomic<bool> opened_{false};
  std::shared_ptr<engine::AudioDevice> opening_, device_;
  engine::NullAudioDevice silent_;
  engine::VoiceId next_ = 1;
  std::unordered_map<engine::VoiceId, Voice> voices_;
};

}  // namespace sdl
