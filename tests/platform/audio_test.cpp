#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "platform/sdl/mixer_audio_device.h"

namespace {

namespace fs = std::filesystem;

// A tenth of a second of 16-bit mono silence at 22050 Hz.
std::string WriteWav(const fs::path& file) {
  const std::uint32_t rate = 22050, samples = rate / 10, bytes = samples * 2;
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + bytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(bytes);
  std::vector<char> zero(bytes, 0);
  out.write(zero.data(), bytes);
  return file.string();
}

class Sound : public ::testing::Test {
 protected:
  Sound() {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // as for every platform test, unless a test asks for the disk
    dir_ = fs::temp_directory_path() / ("kp-sound-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    clip_ = std::make_unique<engine::AudioClip>("beep", WriteWav(dir_ / "beep.wav"), 0.1);
    missing_ = std::make_unique<engine::AudioClip>("gone", (dir_ / "gone.wav").string(), 0.5);
  }
  ~Sound() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // SDL's disk driver: a real mixer device that writes to a file instead of a sound card.
  void UseDiskDriver() {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir_ / "out.raw").c_str(), 1);
  }
  fs::path dir_;
  std::unique_ptr<engine::AudioClip> clip_, missing_;
};

TEST_F(Sound, WithoutASoundCardTheNullDeviceServes) {
  // The tests run with SDL_AUDIODRIVER=dummy.
  auto device = sdl::CreateAudioDevice();
  ASSERT_NE(dynamic_cast<engine::NullAudioDevice*>(device.get()), nullptr);
  sdl::MixerAudioDevice mixer;
  EXPECT_FALSE(mixer.open());
  // Voices still keep their clip's length, as on the null device.
  const engine::VoiceId v = mixer.Play(*clip_, 1, false, false);
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.Update(0.2);
  EXPECT_FALSE(mixer.IsPlaying(v));
}

TEST_F(Sound, ReusedChannelsNoLongerAnswerForTheOldVoice) {
  UseDiskDriver();
  sdl::MixerAudioDevice mixer;
  ASSERT_TRUE(mixer.open());
  constexpr int kEffects = sdl::MixerAudioDevice::kChannels - sdl::MixerAudioDevice::kMusicChannels;
  std::vector<engine::VoiceId> effects;
  for (int i = 0; i < kEffects; ++i) effects.push_back(mixer.Play(*clip_, 0.5f, true, false));
  const engine::VoiceId musicA = mixer.Play(*clip_, 1, true, true);
  const engine::VoiceId musicB = mixer.Play(*clip_, 1, true, true);
  for (auto v : effects) EXPECT_TRUE(mixer.IsPlaying(v));

  // Every effect channel is busy: the next effect takes the oldest one's,
  // and the music channels are left alone.
  const engine::VoiceId extra = mixer.Play(*clip_, 0.25f, true, false);
  EXPECT_FALSE(mixer.IsPlaying(effects.front()));
  EXPECT_TRUE(mixer.IsPlaying(extra));
  EXPECT_TRUE(mixer.IsPlaying(musicA));
  EXPECT_TRUE(mixer.IsPlaying(musicB));
  for (std::size_t i = 1; i < effects.size(); ++i) EXPECT_TRUE(mixer.IsPlaying(effects[i]));

  // The stale voice can neither stop nor turn down the sound now on its channel.
  mixer.SetVolume(effects.front(), 0);
  mixer.Stop(effects.front());
  EXPECT_TRUE(mixer.IsPlaying(extra));
  int channel = -1;
  for (int ch = sdl::MixerAudioDevice::kMusicChannels; ch < sdl::MixerAudioDevice::kChannels; ++ch)
    if (Mix_Volume(ch, -1) == MIX_MAX_VOLUME / 4) channel = ch;
  EXPECT_GE(channel, 0) << "the new voice's volume was changed";

  // A third music voice replaces the older music voice only.
  const engine::VoiceId musicC = mixer.Play(*clip_, 1, true, true);
  EXPECT_FALSE(mixer.IsPlaying(musicA));
  EXPECT_TRUE(mixer.IsPlaying(musicB));
  EXPECT_TRUE(mixer.IsPlaying(musicC));
  mixer.Stop(musicB);
  EXPECT_FALSE(mixer.IsPlaying(musicB));
  EXPECT_TRUE(mixer.IsPlaying(extra));
}

TEST_F(Sound, AMissingClipPlaysSilentlyForItsLength) {
  UseDiskDriver();
  sdl::MixerAudioDevice mixer;
  ASSERT_TRUE(mixer.open());
  const engine::VoiceId v = mixer.Play(*missing_, 1, false, false);
  const engine::VoiceId again = mixer.Play(*missing_, 1, false, false);  // logged only the first time
  EXPECT_TRUE(mixer.IsPlaying(v));
  mixer.Update(0.3);
  EXPECT_TRUE(mixer.IsPlaying(again));
  mixer.Update(0.3);
  EXPECT_FALSE(mixer.IsPlaying(v));
  EXPECT_FALSE(mixer.IsPlaying(again));
}

// Music started while the device is still opening is heard once it opens:
// the loop moves onto the device at the volume it was last given, and the
// late device's voice then reaches it. A one-shot started meanwhile plays out
// silently at its length.
TEST_F(Sound, ALoopStartedBeforeTheDeviceOpensMovesOntoIt) {
  std::promise<void> release;
  auto real = std::make_shared<engine::NullAudioDevice>();
  sdl::LateAudioDevice late([opened = release.get_future().share(), real] {
    opened.wait();
    return std::shared_ptr<engine::AudioDevice>(real);
  });
  const engine::VoiceId music = late.Play(*missing_, 0.25f, true, true);
  const engine::VoiceId effect = late.Play(*clip_, 1, false, false);
  late.SetVolume(music, 0.5f);
  late.Update(0.05);  // still opening
  EXPECT_TRUE(real->voices().empty());

  release.set_value();
  late.Join();
  late.Update(0.025);
  ASSERT_EQ(real->voices().size(), 1u);
  const auto& moved = real->voices().begin()->second;
  EXPECT_EQ(moved.clip, missing_.get());
  EXPECT_FLOAT_EQ(moved.volume, 0.5f);
  EXPECT_TRUE(moved.loop);
  EXPECT_TRUE(moved.music);
  EXPECT_TRUE(late.IsPlaying(music));
  late.SetVolume(music, 0.75f);
  EXPECT_FLOAT_EQ(real->voices().begin()->second.volume, 0.75f);

  // The effect's 0.1 s: 0.075 s gone, it ends after 0.025 s more.
  EXPECT_TRUE(late.IsPlaying(effect));
  late.Update(0.0125);
  EXPECT_TRUE(late.IsPlaying(effect));
  late.Update(0.0125);
  EXPECT_FALSE(late.IsPlaying(effect));

  late.Stop(music);
  EXPECT_FALSE(late.IsPlaying(music));
  EXPECT_TRUE(real->voices().empty());
}

}  // namespace
