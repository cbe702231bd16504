#include "game/app/ScreenManager.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/app/ScreenManagerEventManager.h"
#include "game/audio/AudioManager.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "support/analytics.h"
#include "support/recorder.h"

namespace {

using Params = ScreenManagerParamsModel;
using SM = ScreenManager;

// Nine layers under one container, all hidden; the result layer is a template
// with a recorder on it. Music plays when the rig is ready.
struct ScreenLayers : ::testing::Test {
  engine::HeadlessRunner runner;
  AudioManager* audio = nullptr;
  ScreenManager* manager = nullptr;
  engine::GameObject* container = nullptr;
  std::vector<engine::GameObject*> layer;

  void SetUp() override {
    RegisterGameTypes();
    engine::Scene& scene = runner.scene();
    engine::GameObject& sound = scene.CreateObject("AudioManager");
    sound.SetActive(false);
    audio = sound.AddComponent<AudioManager>();
    audio->Clips = {std::make_shared<engine::AudioClip>("theme", "", 100.0)};
    sound.SetActive(true);

    container = &scene.CreateObject("Layers");
    for (int i = 0; i < 9; ++i) {
      engine::GameObject& l = scene.CreateObject("Layer" + std::to_string(i), container);
      l.SetActive(false);
      l.AddComponent<test::Recorder>()->label = "L" + std::to_string(i);
      layer.push_back(&l);
    }
    engine::GameObject& host = scene.CreateObject("ScreenManager");
    host.SetActive(false);
    manager = host.AddComponent<ScreenManager>();
    for (auto* l : layer) manager->screenLayersList.emplace_back(l);
    host.SetActive(true);
    runner.Step();
    audio->PlayMusic("theme");
    test::Journal().clear();
  }

  bool MusicPlaying() { return audio->GetActiveSource()->isPlaying(); }
  static void Request(int index, bool show, float delay = 0) {
    ScreenManagerEventManager::TriggerOnScreenLayerUpdate(index, Params(delay, show));
  }
  std::vector<int> Visible() {
    std::vector<int> out;
    for (int i = 0; i < 9; ++i)
      if (layer[i]->activeSelf()) out.push_back(i);
    return out;
  }
};

TEST_F(ScreenLayers, RequestsOutsideTheListAreIgnoredWhole) {
  for (int index : {9, -1}) {
    SCOPED_TRACE(index);
    Request(index, false);
    Request(index, true);
    runner.Advance(1);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_EQ(manager->lastLayerIndex, SM::LAYER_NAME_MAP);
    EXPECT_TRUE(Visible().empty());
  }
}

TEST_F(ScreenLayers, TheRoundLayerResolvesByTheActiveLevelForShowAndHide) {
  const struct {
    int level, layer;
  } cases[] = {{1, SM::LAYER_NAME_TUTORIAL_CORE}, {4, SM::LAYER_NAME_TUTORIAL_TIMER}, {5, SM::LAYER_NAME_CORE_GAME}};
  for (auto c : cases) {
    SCOPED_TRACE(c.level);
    UserCoreProgressContainer::Instance().SetNewActiveLevel(c.level);
    Request(SM::LAYER_NAME_CORE_GAME, true);
    EXPECT_EQ(Visible(), std::vector<int>{c.layer});
    Request(SM::LAYER_NAME_CORE_GAME, false);
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(manager->lastLayerIndex, c.layer);
    EXPECT_EQ(manager->lastActiveLayer, c.layer);
  }
}

TEST_F(ScreenLayers, ADelayedChangeLandsOnTimeWhileTheMusicStopsAtOnce) {
  Request(SM::LAYER_NAME_LOBBY, true, 0);
  EXPECT_EQ(Visible(), std::vector<int>{SM::LAYER_NAME_LOBBY});  // before any frame
  EXPECT_FALSE(MusicPlaying());

  audio->PlayMusic("theme");
  Request(SM::LAYER_NAME_LOBBY, false, SM::SPLASH_SCREEN_DELAY);
  Request(SM::LAYER_NAME_MAP, true, SM::SPLASH_SCREEN_DELAY);
  EXPECT_FALSE(MusicPlaying());
  EXPECT_EQ(manager->lastLayerIndex, SM::LAYER_NAME_LOBBY);  // as of the request
  EXPECT_NE(manager->lastActiveLayer, SM::LAYER_NAME_LOBBY);  // as of the change
  runner.Advance(0.7);
  EXPECT_EQ(Visible(), std::vector<int>{SM::LAYER_NAME_LOBBY});
  runner.Advance(0.1);
  EXPECT_EQ(Visible(), std::vector<int>{SM::LAYER_NAME_MAP});
  EXPECT_EQ(manager->lastActiveLayer, SM::LAYER_NAME_LOBBY);
}

TEST_F(ScreenLayers, HideThenShowOfOneLayerRunsItsHiddenAndShownHandlingOnceEach) {
  for (float delay : {0.0f, SM::SPLASH_SCREEN_DELAY}) {
    SCOPED_TRACE(delay);
    layer[SM::LAYER_NAME_MAP]->SetActive(true);
    runner.Step();
    test::Journal().clear();
    Request(SM::LAYER_NAME_MAP, false, delay);
    Request(SM::LAYER_NAME_MAP, true, delay);
    runner.Advance(1);
    EXPECT_EQ(Visible(), std::vector<int>{SM::LAYER_NAME_MAP});
    EXPECT_EQ(test::Journal(), (std::vector<std::string>{"L1.OnDisable", "L1.OnEnable"}));
  }
}

TEST_F(ScreenLayers, TheResultLayerIsAFreshCopyOfItsTemplateOnEveryShowing) {
  engine::GameObject* tmpl = layer[SM::LAYER_NAME_VICTORY];
  const std::size_t siblings = container->childCount();
  Request(SM::LAYER_NAME_VICTORY, false);
  EXPECT_FALSE(manager->victoryScreen);
  EXPECT_EQ(container->childCount(), siblings);

  Request(SM::LAYER_NAME_VICTORY, true);
  engine::GameObject* first = manager->victoryScreen.get();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, tmpl);
  EXPECT_EQ(first->parent(), container);
  EXPECT_TRUE(first->activeInHierarchy());
  EXPECT_FALSE(tmpl->activeSelf());
  engine::Ref<engine::GameObject> firstRef(first);
  first->AddChild("ChangedByItsScreen");

  Request(SM::LAYER_NAME_VICTORY, false);
  EXPECT_FALSE(first->activeSelf());  // hidden at once
  runner.Step();
  EXPECT_FALSE(firstRef);  // and gone by the end of the frame
  EXPECT_EQ(container->childCount(), siblings);

  Request(SM::LAYER_NAME_VICTORY, true);
  engine::GameObject* second = manager->victoryScreen.get();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->Find("ChangedByItsScreen"), nullptr);
  // Each copy wakes and goes as a new object; the template itself never does.
  EXPECT_EQ(test::Journal(), (std::vector<std::string>{"L3.Awake", "L3.OnEnable", "L3.OnDisable", "L3.OnDestroy",
                                                       "L3.Awake", "L3.OnEnable"}));
}

TEST_F(ScreenLayers, EveryShowingOfTheShelterCountsOneEntry) {
  ASSERT_EQ(UserContainer::Instance().GetHavenEnterCount(), 0);
  Request(SM::LAYER_NAME_CAT_SHELTER, true);
  Request(SM::LAYER_NAME_CAT_SHELTER, false);
  Request(SM::LAYER_NAME_CAT_SHELTER, true, 0.5f);
  runner.Advance(1);
  EXPECT_EQ(UserContainer::Instance().GetHavenEnterCount(), 2);
  EXPECT_EQ(test::Events(), (std::vector<std::string>{R"(haven_users {"haven_users_entered_1_times":1})",
                                                      R"(haven_users {"haven_users_entered_2_times":1})"}));
}

// A count read from the player's file may be the largest int: it stays there.
TEST_F(ScreenLayers, AShelterEntryCountAtTheLargestIntStaysThere) {
  auto user = std::make_shared<UserModel>();
  user->haven_enter_count = INT_MAX;
  UserContainer::Instance().SetUserModel(user);
  Request(SM::LAYER_NAME_CAT_SHELTER, true);
  runner.Advance(1);
  EXPECT_EQ(UserContainer::Instance().GetHavenEnterCount(), INT_MAX);
  EXPECT_EQ(test::Events(), (std::vector<std::string>{R"(haven_users {"haven_users_entered_2147483647_times":1})"}));
}

TEST_F(ScreenLayers, ReturnShowsTheLayerLastAskedToHide) {
  UserCoreProgressContainer::Instance().SetNewActiveLevel(1);
  layer[SM::LAYER_NAME_TUTORIAL_CORE]->SetActive(true);
  Request(SM::LAYER_NAME_CORE_GAME, false);
  Request(SM::LAYER_NAME_MAP, true);
  audio->PlayMusic("theme");
  ScreenManagerEventManager::TriggerOnReturnToLastLayer(Params(0.5f, false));
  EXPECT_FALSE(MusicPlaying());
  runner.Advance(0.6);
  EXPECT_EQ(Visible(), (std::vector<int>{SM::LAYER_NAME_MAP, SM::LAYER_NAME_TUTORIAL_CORE}));
}

TEST_F(ScreenLayers, ADestroyedManagerHearsNothingAndItsPendingChangesNeverLand) {
  Request(SM::LAYER_NAME_MAP, true, 0.5f);
  runner.scene().Destroy(&manager->gameObject());
  runner.Step();
  Request(SM::LAYER_NAME_LOBBY, true);
  ScreenManagerEventManager::TriggerSplashScreenNeeded();
  runner.Advance(1);
  EXPECT_TRUE(Visible().empty());
  EXPECT_EQ(ScreenManagerEventManager::OnScreenLayerUpdate.Count(), 0u);
  EXPECT_EQ(ScreenManagerEventManager::OnSplashScreenNeeded.Count(), 0u);
}

}  // namespace
