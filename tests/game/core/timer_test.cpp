/*
 * Runs TimerLogicHandler on a headless scene with no real clock: ticks are raised by hand on the
 * static OnCoreGameTimerTick channel, or the time left is set directly. TimerRig fills the timer's
 * definition with a bar, stars and a bonus text, then registers the listeners and starts the timer
 * on a level. The tests then read back the stars, the bar fill, the pause state and the panel's
 * visibility. TimerSetupFor, which turns a level record into starting values, is tested without a
 * scene. The level and booster containers and the channels are process-wide, so tests set the
 * records they depend on.
 */
#include "game/core/TimerLogicHandler.h"

#include <gtest/gtest.h>

#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/common/GameEventsManager.h"
#include "game/core/PausePopupController.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/Session.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

struct TimerRig {
  engine::HeadlessRunner runner;
  // Declared after the runner, so it is destroyed before the scene whose images and text its
  // definition points to.
  std::unique_ptr<TimerLogicHandler> timer =
      std::make_unique<TimerLogicHandler>(UserBoostersContainer::Instance(), TimerDefinition{});
  engine::GameObject* panel;
  engine::GameObject* bar;

  // The thresholds are the seconds that must be left to keep each star, highest first, so index 0
  // is the first star to be lost.
  explicit TimerRig(std::vector<int> thresholds = {40, 20, 0}, int capacity = 60) {
    RegisterGameTypes();
    auto level = std::make_shared<LevelModel>();
    level->id = 9;
    level->time_capacity = capacity;
    level->time_limit_config = thresholds;
    ConfigLevelsContainer::Instance().SetModels({level});
    // Level 9 is made active as well as passed to the timer below, which lets a later test tell
    // the record handed over from the active one.
    UserCoreProgressContainer::Instance().SetNewActiveLevel(9);
    panel = &runner.scene().CreateObject("Timer");
    bar = &panel->AddChild("Bar");
    bar->transform().sizeDelta = {500, 30};
    auto* fill = bar->AddComponent<engine::Image>();
    fill->imageType = engine::Image::Type::Filled;
    timer->definition.timerObject = panel;
    timer->definition.timerFillImage = fill;
    // One star image with its own pair of sprites per threshold, all under the same index. The
    // sprite paths "on" and "off" are what the tests read to see which picture is shown.
    for (std::size_t i = 0; i < thresholds.size(); ++i) {
      engine::GameObject& star = panel->AddChild("StarTier" + std::to_string(i + 1));
      star.transform().anchoredPosition = {0, 40};
      timer->definition.timerStarsImages.emplace_back(star.AddComponent<engine::Image>());
      timer->definition.defaultStarsSprites.push_back(std::make_shared<engine::Sprite>("on", "", engine::Vec2{}, true));
      timer->definition.starDisableSprite.push_back(std::make_shared<engine::Sprite>("off", "", engine::Vec2{}, true));
    }
    engine::GameObject& bonus = panel->AddChild("Bonus");
    timer->definition.bonusTimeText = bonus.AddComponent<engine::Text>();
    // The definition has to be filled by now, since starting the timer places the stars and sets
    // their sprites through it.
    timer->InitializeListeners();
    timer->InitializeGameTimer(level.get());
  }
  // Reaches the timer through the channel it subscribed to in InitializeListeners; a tick takes
  // 0.05 s off the clock.
  void Tick(int n) {
    for (int i = 0; i < n; ++i) GameEventsManager::OnCoreGameTimerTick.Raise();
  }
};

TEST(Timer, FourHundredTicksLeaveFortySecondsAndThreeStars) {
  TimerRig r;
  // 400 ticks of 0.05 s take 20 s off 60, landing exactly on the first threshold, which still
  // counts as reached.
  r.Tick(400);
  EXPECT_NEAR(r.timer->GetTimeLeft(), 40.0f, 1e-3);
  EXPECT_EQ(r.timer->GetCurStarsCount(), 3);
  EXPECT_NEAR(r.timer->definition.timerFillImage->fillAmount(), 40.0f / 60, 1e-4);
  // One more tick leaves 39.95 s, under 40, so the first star switches to its "off" sprite while
  // the second stays on.
  r.Tick(1);
  EXPECT_EQ(r.timer->GetCurStarsCount(), 2);
  EXPECT_EQ(r.timer->definition.timerStarsImages[0]->sprite->path(), "off");
  EXPECT_EQ(r.timer->definition.timerStarsImages[1]->sprite->path(), "on");
}

// Each tier is earned with the time left exactly on its threshold and lost a
// tick below it.
TEST(Timer, EachStarTierIsEarnedExactlyOnItsThreshold) {
  TimerRig r({31, 12, 0}, 45);
  // 30.95 and 11.95 are a single 0.05 s tick under their thresholds. A threshold of 0 is still met
  // at 0 s and lost at -0.05.
  const std::pair<float, int> cases[] = {{45, 3}, {31, 3}, {30.95f, 2}, {12, 2}, {11.95f, 1}, {0, 1}, {-0.05f, 0}};
  for (auto [left, stars] : cases) {
    r.timer->SetTimeLeft(left);
    EXPECT_EQ(r.timer->GetCurStarsCount(), stars) << left << " s left";
  }
}

TEST(Timer, StarsSitWhereTheBarEndsAtTheirThreshold) {
  TimerRig r({40, 20, -1});
  // The bar's left edge in world space: rect().x is its local left side, so the result doesn't
  // depend on the pivot.
  float left = r.bar->transform().LocalToWorld().Apply({r.bar->transform().rect().x, 0}).x;
  // The bar is 500 wide for 60 s, so the 40 s star sits about 333.3 to the right of the left edge.
  EXPECT_NEAR(r.timer->definition.timerStarsImages[0]->transform().position().x, left + 500 * 40 / 60.0f, 1e-3);
  EXPECT_NEAR(r.timer->definition.timerStarsImages[2]->transform().position().x, left, 1e-3) << "a negative threshold sits at the left end";
  EXPECT_NEAR(r.timer->definition.timerStarsImages[0]->transform().anchoredPosition.y, 40, 1e-3) << "stars keep their height";
  r.Tick(1201);  // one tick past the end, as the clock stops: the -1 threshold is still reached
  EXPECT_LT(r.timer->GetTimeLeft(), 0);
  EXPECT_EQ(r.timer->GetCurStarsCount(), 1);
}

TEST(Timer, BoosterRefillsToCapacityMinusTheOneTickAndSpendsOne) {
  TimerRig r;
  // Clears counts left by other tests, so the two boosters added next are the whole stock.
  UserBoostersContainer::Instance().SetModels({});
  UserBoostersContainer::Instance().ChangeBoosterCountById(2, 2);
  r.timer->SetTimeLeft(5);
  GameEventsManager::OnBoosterTimerClick.Raise();
  EXPECT_NEAR(r.timer->GetTimeLeft(), 60 - 0.05f, 1e-4);
  EXPECT_EQ(r.timer->definition.bonusTimeText->text, "+60 сек.");
  EXPECT_TRUE(r.timer->definition.bonusTimeText->gameObject().activeSelf());
  EXPECT_TRUE(r.timer->IsTimerPaused());
  EXPECT_FALSE(r.panel->activeSelf());
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(2), 1);
  // Unpaused, these ten ticks would take off 0.5 s.
  r.Tick(10);
  EXPECT_NEAR(r.timer->GetTimeLeft(), 60 - 0.05f, 1e-4) << "a tick while paused changes nothing";
  // The rig has no refill animation object, so the end of the animation is signalled by hand; this
  // call shows the panel again and lifts the pause.
  r.timer->OnTimerAnimationEnd();
  EXPECT_TRUE(r.panel->activeSelf());
  EXPECT_FALSE(r.timer->IsTimerPaused());
}

TEST(Timer, UnpauseIsRefusedWhileThePausePopupIsShown) {
  TimerRig r;
  engine::GameObject& host = r.runner.scene().CreateObject("PausePopup");
  host.SetActive(false);
  auto* popup = host.AddComponent<PausePopupController>();
  popup->HandSession(Session::OverStores());  // as the layer switcher hands it
  host.SetActive(true);
  r.timer->definition.holdsPause = &PausePopupController::HoldsPause;  // as the round gives it
  r.timer->SetPause(true);
  r.timer->SetPause(false);
  EXPECT_TRUE(r.timer->IsTimerPaused());
  // Closing lifts the pause by itself: the test makes no further SetPause call after the refused
  // one.
  popup->Close();
  EXPECT_FALSE(popup->gameObject().activeSelf());
  EXPECT_FALSE(r.timer->IsTimerPaused());
}

// The set-up comes from the level record given, whole; without one the
// scene's defaults stay and no time is left.
TEST(TimerSetup, TheLevelsRecordOrTheScenesDefaultsWithNoTimeLeft) {
  const TimerSetup scene{60, 0, {40, 20, 0}};
  LevelModel level;
  struct Case {
    int capacity;
    std::vector<int> thresholds;
  } cases[] = {{45, {31, 12, 0}}, {1, {0}}, {0, {}}, {120, {100, 50, -1}}};
  // The record {0, {}} shows that a zero capacity and an empty threshold list are taken as given
  // and not replaced by the scene's 60 s and three thresholds.
  for (const Case& c : cases) {
    level.time_capacity = c.capacity;
    level.time_limit_config = c.thresholds;
    const TimerSetup set = TimerSetupFor(&level, scene);
    EXPECT_EQ(set, (TimerSetup{c.capacity, static_cast<float>(c.capacity), c.thresholds})) << c.capacity << " s";
  }
  EXPECT_EQ(TimerSetupFor(nullptr, scene), scene);
  EXPECT_EQ(TimerSetupFor(nullptr, TimerSetup{30, 0, {}}).capacity, 30);
}

// The timer starts on the record it is handed, not on whatever level is active.
TEST(Timer, StartsOnTheLevelItIsGiven) {
  TimerRig r;  // level 9 is active, 60 s
  LevelModel other;
  other.time_capacity = 25;
  other.time_limit_config = {20, 10, 0};
  // A second start on the same timer replaces the rig's 60 s and its thresholds; 25 s is above the
  // new 20 s threshold, so all three stars are held.
  r.timer->InitializeGameTimer(&other);
  EXPECT_EQ(r.timer->GetTimeLeft(), 25.0f);
  EXPECT_EQ(r.timer->timerCapacity, 25);
  EXPECT_EQ(r.timer->timerStarsDisablingConfig, (std::vector<int>{20, 10, 0}));
  EXPECT_EQ(r.timer->GetCurStarsCount(), 3);
}

}  // namespace
