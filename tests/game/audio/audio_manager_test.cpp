/*
 * Plays effects and music through an AudioManager on a headless runner and reads the result back
 * from the audio device's voices or from the manager's sources. Rig builds a fresh scene for each
 * test and fills the clip list before the manager goes active. Effects are checked by counting
 * voices per clip, music by clip, volume and playing state, and the sound switch also through its
 * event and the stored setting.
 */
#include "game/audio/AudioManager.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_device.h"
#include "engine/runner.h"
#include "game/common/GameEventsManager.h"
#include "game/app/GameTypes.h"
#include "game/data/UserContainer.h"

namespace {

using Clip = std::shared_ptr<engine::AudioClip>;

Clip FakeClip(const std::string& name, double seconds = 2) { return std::make_shared<engine::AudioClip>(name, "", seconds); }

struct Rig {
  engine::HeadlessRunner runner;
  AudioManager* manager = nullptr;
  Rig() {
    RegisterGameTypes();
    engine::GameObject& o = runner.scene().CreateObject("AudioManager");
    // The object stays inactive until its clips are set, so start-up code that runs on activation
    // finds the full list. The step below then runs a first frame before a test calls the manager.
    o.SetActive(false);
    manager = o.AddComponent<AudioManager>();
    manager->Clips = {FakeClip("cat_tap", 0.3), FakeClip("core_victory"), FakeClip("lobby_theme", 10),
                      FakeClip("core_theme", 10)};
    o.SetActive(true);
    runner.Step();
  }
  const engine::NullAudioDevice& device() {
    return static_cast<const engine::NullAudioDevice&>(runner.runtime().audio());
  }
  int Voices(const std::string& clip) {
    int n = 0;
    for (auto& [id, v] : device().voices()) n += v.clip->name() == clip;
    return n;
  }
};

TEST(AudioManager, AnEffectIsCutByTheNextUnlessItIsPlayedWithoutInterruption) {
  Rig r;
  r.manager->PlaySFX("cat_tap");
  r.manager->PlaySFX("cat_tap");
  EXPECT_EQ(r.Voices("cat_tap"), 1);
  r.manager->PlaySFX("core_victory");
  EXPECT_EQ(r.Voices("cat_tap"), 0);
  EXPECT_EQ(r.Voices("core_victory"), 1);
  // The direct-clip form does not stop the channel first: both sound.
  r.manager->PlaySFXPrivate(r.manager->clipsByName().at("cat_tap"));
  EXPECT_EQ(r.Voices("core_victory"), 1);
  EXPECT_EQ(r.Voices("cat_tap"), 1);
  r.manager->StopSFX();
  EXPECT_TRUE(r.device().voices().empty());
}

TEST(AudioManager, UnknownMusicNameChangesNothing) {
  Rig r;
  r.manager->PlayMusic("lobby_theme");
  engine::AudioSource* active = r.manager->GetActiveSource();
  ASSERT_TRUE(active->isPlaying());
  EXPECT_FLOAT_EQ(active->volume(), 0.5f);
  r.manager->PlayMusic("no_such_theme");
  EXPECT_EQ(active->clip->name(), "lobby_theme");
  EXPECT_TRUE(active->isPlaying());
}

struct SoundEvents {
  std::vector<bool> seen;
  void On(bool v) { seen.push_back(v); }
};

TEST(AudioManager, TogglingTwiceRestoresSoundAndStoresEachState) {
  Rig r;
  SoundEvents ev;
  GameEventsManager::OnSoundChanged.Subscribe(&ev, &SoundEvents::On);
  r.manager->ToggleSound();
  EXPECT_FALSE(r.manager->IsSoundActive());
  EXPECT_FALSE(UserContainer::Instance().GetSound());
  r.manager->ToggleSound();
  EXPECT_TRUE(r.manager->IsSoundActive());
  EXPECT_TRUE(UserContainer::Instance().GetSound());
  EXPECT_EQ(ev.seen, (std::vector<bool>{false, true}));
  // The event is static and outlives the local listener, so a subscription left behind would have
  // later raises call a dead object.
  GameEventsManager::OnSoundChanged.Unsubscribe(&ev, &SoundEvents::On);
}

TEST(AudioManager, CrossFadeOverFramesSwitchesTheActiveChannel) {
  Rig r;
  r.manager->PlayMusic("lobby_theme");
  engine::AudioSource* first = r.manager->GetActiveSource();
  r.manager->PlayMusicWithCrossFade(r.manager->clipsByName().at("core_theme"), 1.0f);
  engine::AudioSource* second = r.manager->GetActiveSource();
  ASSERT_NE(first, second);
  r.runner.Advance(0.5);
  EXPECT_NEAR(second->volume(), 0.5f, 0.05f);
  // Half-way the old channel is at 1 - 0.5 = 0.5, although it played at 0.5 before the fade.
  // Scaled from that start it would be at 0.25 and fail here.
  EXPECT_NEAR(first->volume(), 0.5f, 0.05f);
  // This brings the total to 1.1 s, past the 1 s fade, so the old channel must have stopped.
  r.runner.Advance(0.6);
  EXPECT_FALSE(first->isPlaying());
  EXPECT_TRUE(second->isPlaying());
  EXPECT_LT(second->volume(), 1.0f) << "the fade ends without a last step";
  EXPECT_GT(second->volume(), 0.9f);
  r.manager->StopMusic();
  EXPECT_FALSE(second->isPlaying());
}

TEST(AudioManager, FadeWithZeroTimeSwapsAtOnceAndKeepsTheVolume) {
  Rig r;
  r.manager->PlayMusic("lobby_theme");
  engine::AudioSource* s = r.manager->GetActiveSource();
  // With no fade time the swap is complete when the call returns, so the checks follow without a
  // step.
  r.manager->UpdateMusicWithFade(s, r.manager->clipsByName().at("core_theme"), 0);
  EXPECT_EQ(s->clip->name(), "core_theme");
  EXPECT_FLOAT_EQ(s->volume(), 0.5f);
  EXPECT_TRUE(s->isPlaying());
}

}  // namespace
