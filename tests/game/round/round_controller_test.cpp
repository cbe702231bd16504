/*
 * Plays rounds on the shipped scene and checks the countdown texts, the level clock and what a
 * three-star win leaves behind. Each test builds its own test::Game, opens a round, moves time on
 * with Step or Advance, then reads the controller, the stores or the result screen. A win takes a
 * fixed order: the countdown or tutorial is passed, SolveRound drags the cats, and the outcome is
 * read after a further wait. The stores are already written when SolveRound returns.
 */
#include <gtest/gtest.h>

#include "engine/anim/figure.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/input/input.h"
#include "game/common/CatFigure.h"
#include "game/common/GameEventsManager.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/results/VictoryScreen_Base.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game_fixture.h"

namespace {

// Gathers the counter's texts in the order shown, folding a run of equal frames into one entry: a
// "3" held for many frames gives a single {"3", 240}. The font size is the one at the text's first
// frame; a later change under the same text is not noticed.
struct Seen {
  std::vector<std::pair<std::string, int>> texts;
  void Record(CoreGameController* round) {
    if (!round->startCounter || !round->startCounter->gameObject().activeInHierarchy()) return;
    const std::string& t = round->startCounter->text;
    if (texts.empty() || texts.back().first != t) texts.push_back({t, round->startCounter->fontSize});
  }
};

TEST(RoundCountdown, NormalAndTutorialTextsAndSizes) {
  struct Case {
    int level;
    std::vector<std::pair<std::string, int>> expect;
  };
  // Level 7 goes from its number straight to the call to untangle the kittens, while level 2
  // counts 3, 2, 1 in between, with the digits at twice the font size.
  const Case cases[] = {
      {7, {{"7\nуровень", 120}, {"Распутай\nкотят!", 120}}},
      {2, {{"2\nуровень", 120}, {"3", 240}, {"2", 240}, {"1", 240}, {"Распутай\nкотят!", 120}}},
  };
  for (const Case& c : cases) {
    test::Game g;
    CoreGameController* round = g.OpenRound(c.level);
    Seen seen;
    seen.Record(round);
    // These 240 steps have to outlast the longer countdown of level 2, since the checks after the
    // loop need it to be over.
    for (int i = 0; i < 60 * 4; ++i) {
      g.runner->Step();
      seen.Record(round);
    }
    EXPECT_EQ(seen.texts, c.expect) << "level " << c.level;
    EXPECT_FALSE(round->countdownRunning());
    if (c.level == 2) {
      // Levels 1 to 3 have no running timer: the time stays at the capacity.
      auto record = ConfigLevelsContainer::Instance().GetLevelConfigById(2);
      EXPECT_FLOAT_EQ(round->timer()->GetTimeLeft(), static_cast<float>(record->time_capacity));
      EXPECT_FALSE(round->clockRunning());
    } else {
      EXPECT_TRUE(round->clockRunning());
    }
  }
}

TEST(RoundCountdown, ATapEndsItAtOnceAndALaterTapChangesNothing) {
  test::Game g;
  CoreGameController* round = g.OpenRound(7);
  g.runner->Step();
  ASSERT_TRUE(round->countdownRunning());
  g.runner->PointerDown({10, 700});
  g.runner->Step();
  // The finger is still down here, so it is the press that ends the countdown and starts the
  // timer, not the release.
  EXPECT_FALSE(round->countdownRunning());
  EXPECT_FALSE(round->startCounter->gameObject().activeSelf());
  EXPECT_TRUE(round->timerStarted);
  g.runner->PointerUp({10, 700});
  g.runner->Step();
  float left = round->timer()->GetTimeLeft();
  g.runner->Tap({10, 700});
  g.runner->Advance(0.2);
  EXPECT_FALSE(round->startCounter->gameObject().activeSelf());
  EXPECT_LT(round->timer()->GetTimeLeft(), left) << "the clock just runs on";
}

TEST(RoundClock, PauseAndResumeLeaveExactlyOneClock) {
  test::Game g;
  CoreGameController* round = g.OpenRound(7);
  g.runner->Advance(2.0);  // past the countdown
  ASSERT_TRUE(round->clockRunning());
  round->timer()->SetPause(true);
  g.runner->Advance(0.5);
  EXPECT_FALSE(round->clockRunning());
  round->timer()->SetPause(false);
  round->timer()->SetPause(false);  // a second unpause starts no second clock
  const float before = round->timer()->GetTimeLeft();
  int ticks = 0;
  struct Counter {
    int* n;
    void On() { ++*n; }
  } counter{&ticks};
  // The event outlives this test, so the counter must leave it again before going out of scope.
  GameEventsManager::OnCoreGameTimerTick.Subscribe(&counter, &Counter::On);
  g.runner->Advance(1.0);
  GameEventsManager::OnCoreGameTimerTick.Unsubscribe(&counter, &Counter::On);
  // One clock ticks every 0.05 s, so a second gives 20 ticks and takes 1.0 off the time; a second
  // clock left by the double unpause would give about 40.
  EXPECT_NEAR(ticks, 20, 1);
  EXPECT_NEAR(before - round->timer()->GetTimeLeft(), 1.0f, 0.06f);
}

TEST(RoundResult, FirstWinOfLevelFourCountsThreeStarsAndBringsACat) {
  test::Game g;
  CoreGameController* round = g.OpenRound(4, 4);
  g.PassTimerTutorial(round);
  // Let the time run low: the timer alone would pay fewer stars.
  round->timer()->SetTimeLeft(1.0f);
  g.SolveRound(round);
  auto record = UserCoreProgressContainer::Instance().GetLevelProgressById(4);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->stars, 3);
  EXPECT_EQ(record->got_cat, 1);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), 1);
  // Two seconds later the result layer shows, handed the round's outcome.
  g.runner->Advance(2.1);
  ASSERT_TRUE(VictoryScreen_SceneController::Instance);
  const RoundOutcome& shown = VictoryScreen_SceneController::Instance->outcome;
  EXPECT_EQ(shown.screen, ResultScreen::ThreeStars);
  EXPECT_EQ(shown.stars, 3);
  EXPECT_TRUE(shown.catAdded);
}

// The cat a three-star win brings is of the level's kind; a level that names
// no kind brings kind 1.
TEST(RoundResult, AThreeStarWinBringsACatOfTheLevelsKind) {
  for (const auto& [id, kind] : {std::pair{32, 3}, std::pair{33, 1}}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    test::Game g;
    auto level = ConfigLevelsContainer::Instance().GetLevelConfigById(id);
    ASSERT_TRUE(level);
    level->cat_id = kind;
    CoreGameController* round = g.OpenRound(id, id);
    // No cat can be dragged while the start background covers the board, so the countdown must be
    // over before SolveRound.
    g.runner->Advance(4.0);
    g.SolveRound(round);
    g.runner->Advance(2.5);  // the result shows two seconds after the board came free
    ASSERT_TRUE(VictoryScreen_SceneController::Instance);
    ASSERT_TRUE(VictoryScreen_SceneController::Instance->outcome.catAdded);
    // The newest cat of the shelter.
    std::shared_ptr<CatModel> cat;
    // The highest cat_uniq_id marks the newest cat, whatever the order of the list; an empty
    // shelter leaves cat null and stops the test below.
    for (const auto& c : UserCatsContainer::Instance().GetModels())
      if (!cat || c->cat_uniq_id > cat->cat_uniq_id) cat = c;
    ASSERT_TRUE(cat);
    EXPECT_EQ(cat->cat_id, kind);
    // The result screen shows that cat, in its kind's coat.
    const VictoryScreen_Base* screen = VictoryScreen_Base::Instance.get();
    ASSERT_TRUE(screen && screen->cat);
    auto* figure = screen->cat->GetComponent<engine::SkeletonAnimation>();
    ASSERT_TRUE(figure);
    // Shared pointers compare by address, so this also relies on Load giving the same object for
    // the same path.
    EXPECT_EQ(figure->figure, engine::FigureData::Load(CatFigure::CoatFigurePath(kind)));
    const auto config = ConfigCatsContainer::Instance().GetCatConfigById(kind);
    ASSERT_TRUE(config);
    ASSERT_EQ(cat->user_cat_satisfied_requirements_models.size(), config->cat_requirements_models.size());
    for (std::size_t i = 0; i < config->cat_requirements_models.size(); ++i)
      EXPECT_EQ(cat->user_cat_satisfied_requirements_models[i]->resource_id,
                config->cat_requirements_models[i]->resource_id);
  }
}

TEST(RoundResult, ThreeStarsBeforeLevelFiveMarkTheCatButBringNone) {
  test::Game g;
  CoreGameController* round = g.OpenRound(2);
  g.runner->Advance(4.0);
  g.SolveRound(round);
  auto record = UserCoreProgressContainer::Instance().GetLevelProgressById(2);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->stars, 3);
  // The cat flag and the shelter part ways here: got_cat turns 1 although no cat is added, which
  // the outcome tells apart as catRecorded and catAdded.
  EXPECT_EQ(record->got_cat, 1);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), 0);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 3);
  g.runner->Advance(2.1);
  ASSERT_TRUE(VictoryScreen_SceneController::Instance);
  EXPECT_EQ(VictoryScreen_SceneController::Instance->outcome.screen, ResultScreen::ThreeStarsNoRewards);
  EXPECT_TRUE(VictoryScreen_SceneController::Instance->outcome.catRecorded);
  EXPECT_FALSE(VictoryScreen_SceneController::Instance->outcome.catAdded);
}

}  // namespace
