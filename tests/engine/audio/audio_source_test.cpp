/*
 * Drives an AudioSource against a NullAudioDevice and checks which voices the device holds
 * afterwards. AudioFixture gives the device to a headless runtime, puts one source on an object
 * and offers a 2 s and a 0.5 s clip; the tests call the source, move time on with Advance, then
 * read isPlaying and the voices. Play owns one main voice, PlayOneShot adds further ones, and the
 * tests pin down how both kinds share volume, mute, stopping and the object's activity.
 */
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/runner.h"

using engine::AudioClip;
using engine::AudioSource;
using engine::HeadlessRunner;
using engine::NullAudioDevice;

namespace {

struct AudioFixture {
  std::shared_ptr<NullAudioDevice> device = std::make_shared<NullAudioDevice>();
  // Members initialise in declaration order and this lambda reads device, so device must stay
  // above r; object and source in turn need r.
  HeadlessRunner r{[this] {
    engine::Runtime::Options o;
    o.audio = device;
    return o;
  }()};
  std::shared_ptr<AudioClip> song = std::make_shared<AudioClip>("song", "song.wav", 2.0);
  std::shared_ptr<AudioClip> click = std::make_shared<AudioClip>("click", "click.wav", 0.5);
  engine::GameObject& object = r.scene().CreateObject("Speaker");
  AudioSource* source = object.AddComponent<AudioSource>();

  // Volumes of the device's voices of a clip, in no particular order.
  std::vector<float> Volumes(const AudioClip& clip) const {
    std::vector<float> out;
    for (auto& [id, v] : device->voices())
      if (v.clip == &clip) out.push_back(v.volume);
    // Sorting lets a test write the expected volumes in ascending order, whatever order the device
    // keeps its voices in.
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST(AudioSource, PlayRestartsTheMainVoiceWhichEndsWithItsClipUnlessLooping) {
  AudioFixture f;
  f.source->clip = f.song;
  f.source->Play();
  f.r.Advance(1.5);
  f.source->Play();  // from the beginning again, not a second voice
  EXPECT_EQ(f.device->voices().size(), 1u);
  f.r.Advance(1.5);
  EXPECT_TRUE(f.source->isPlaying()) << "restarted 1.5 s ago, the clip lasts 2 s";
  // Now 2.5 s since the restart, past the 2 s clip.
  f.r.Advance(1);
  EXPECT_FALSE(f.source->isPlaying());

  f.source->loop = true;
  f.source->music = true;
  f.source->Play();
  f.r.Advance(5);
  EXPECT_TRUE(f.source->isPlaying());
  ASSERT_EQ(f.device->voices().size(), 1u);
  EXPECT_TRUE(f.device->voices().begin()->second.music) << "on the music channels";
  f.source->Stop();
  EXPECT_FALSE(f.source->isPlaying());
  EXPECT_TRUE(f.device->voices().empty());

  f.source->clip = nullptr;
  f.source->Play();  // nothing to play: silently nothing
  EXPECT_FALSE(f.source->isPlaying());
}

TEST(AudioSource, OneShotsOverlapAndKeepItPlayingUntilStopCutsThemAll) {
  AudioFixture f;
  f.source->clip = f.song;
  f.source->PlayOneShot(f.click);
  f.r.Advance(0.25);
  f.source->PlayOneShot(f.click, 0.5f);
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0.5f, 1}));
  EXPECT_TRUE(f.source->isPlaying()) << "only one-shots sounding";
  // The first click is now 0.65 s old and the second 0.4 s, against a length of 0.5 s.
  f.r.Advance(0.4);  // the first has ended, the second has not
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0.5f}));
  EXPECT_TRUE(f.source->isPlaying());
  f.r.Advance(0.2);
  EXPECT_FALSE(f.source->isPlaying());

  f.source->Play();
  f.source->PlayOneShot(f.click);
  f.source->PlayOneShot(f.click);
  EXPECT_EQ(f.device->voices().size(), 3u);
  f.source->Stop();
  EXPECT_TRUE(f.device->voices().empty());
  EXPECT_FALSE(f.source->isPlaying());
}

TEST(AudioSource, VolumeAndMuteReachEveryVoiceAtOnce) {
  AudioFixture f;
  f.source->clip = f.song;
  f.source->loop = true;
  f.source->SetVolume(0.5f);
  f.source->Play();
  f.source->PlayOneShot(f.click, 0.5f);
  EXPECT_EQ(f.Volumes(*f.song), (std::vector<float>{0.5f}));
  // A voice sounds at source volume times its own scale: 0.5 * 0.5 = 0.25.
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0.25f}));
  f.source->SetMute(true);
  EXPECT_EQ(f.Volumes(*f.song), (std::vector<float>{0}));
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0}));
  f.source->SetVolume(0.8f);  // while muted: silent still
  f.source->PlayOneShot(f.click);
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0, 0}));
  EXPECT_TRUE(f.source->isPlaying()) << "muted voices still play";
  f.source->SetMute(false);
  EXPECT_EQ(f.Volumes(*f.song), (std::vector<float>{0.8f}));
  // The scales outlive the mute: 0.5 * 0.8 = 0.4 for the first click, 1 * 0.8 for the one started
  // while muted.
  EXPECT_EQ(f.Volumes(*f.click), (std::vector<float>{0.4f, 0.8f}));
  // Volumes above 1 are clamped to 1.
  f.source->SetVolume(7);
  EXPECT_FLOAT_EQ(f.source->volume(), 1);
}

TEST(AudioSource, PlaysOnEnableWhenAskedAndHidingStopsIt) {
  AudioFixture f;
  // The source was added to an active object, so it is switched off while the fields are set; the
  // next activation then finds them in place.
  f.object.SetActive(false);
  f.source->clip = f.song;
  f.source->loop = true;
  f.source->playOnAwake = true;
  f.object.SetActive(true);
  EXPECT_TRUE(f.source->isPlaying());
  f.source->PlayOneShot(f.click);
  f.object.SetActive(false);
  EXPECT_TRUE(f.device->voices().empty());
}

}  // namespace
