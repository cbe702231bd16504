// Real wins on the shipped scene, played through the pointer, and what each
// leaves in the stores: the level's stars and cat flag, the highest level, the
// cats in the shelter, the statistics of the win, and the result screen the
// round hands on. The round gathers these facts from the stores itself.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "../data/fixtures.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game_fixture.h"
#include "support/analytics.h"

namespace {

struct Record {
  int stars, gotCat;
};

int Sent(const std::string& name) { return test::Count("\"" + name + "\""); }

TEST(RoundRecords, EachWinRecordsItsStarsItsCatAndTheNextLevelAndNamesItsScreen) {
  // Level 9 pays three stars with 14 s left, two with 4 s; the shelter's
  // first level has six slots.
  struct Case {
    const char* name;
    int maxLevel;                   // 9: a first win; above: a replay
    std::optional<Record> before;   // the level's record before the round
    int waiting, given;             // cats waiting in the shelter, cats given away still in the file
    float timeLeft;
    ResultScreen screen;
    Record after;
    int catsAfter, maxAfter;
    const char* completed;          // the win's own statistic
  };
  const Case cases[] = {
      {"first win, 3 stars, room", 9, {}, 2, 0, 20, ResultScreen::ThreeStars, {3, 1}, 3, 10,
       "result_scene_level_comleted_3_stars"},
      {"first win, 3 stars, the last slot free beside a given cat", 9, {}, 5, 1, 14, ResultScreen::ThreeStars,
       {3, 1}, 6, 10, "result_scene_level_comleted_3_stars"},
      {"first win, 3 stars, the shelter full", 9, {}, 6, 0, 20, ResultScreen::ThreeStarsNoSpace, {3, 0}, 6, 10,
       "result_scene_level_comleted_3_stars"},
      {"first win, 2 stars", 9, {}, 2, 0, 10, ResultScreen::TwoStars, {2, 0}, 2, 10,
       "result_scene_level_comleted_2_stars"},
      {"first win, 1 star", 9, {}, 2, 0, 2, ResultScreen::OneStar, {1, 0}, 2, 10, "result_scene_level_comleted_1_star"},
      {"replay of 2 stars, now 3, room", 13, Record{2, 0}, 2, 0, 20, ResultScreen::ThreeStars, {3, 1}, 3, 13,
       "result_scene_level_completed_rerun_3_stars"},
      {"replay of 3 stars without its cat, room", 13, Record{3, 0}, 2, 0, 20, ResultScreen::ThreeStars, {3, 1}, 3, 13,
       "result_scene_level_completed_rerun_3_stars"},
      {"replay of 3 stars without its cat, the shelter full", 13, Record{3, 0}, 6, 0, 20,
       ResultScreen::ThreeStarsNoSpace, {3, 0}, 6, 13, "result_scene_level_completed_rerun_3_stars"},
      {"replay of a level that gave its cat", 13, Record{3, 1}, 2, 0, 20, ResultScreen::ThreeStarsNoCatInHaven,
       {3, 1}, 2, 13, "result_scene_level_completed_rerun_3_stars"},
      {"replay of 3 stars with 1 star keeps the best", 13, Record{3, 1}, 2, 0, 2, ResultScreen::OneStar, {3, 1}, 2, 13,
       "result_scene_level_completed_rerun_1_star"},
      {"replay of 1 star with 2 stars", 13, Record{1, 0}, 2, 0, 10, ResultScreen::TwoStars, {2, 0}, 2, 13,
       "result_scene_level_completed_rerun_2_stars"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::Game g;
    UserHavenContainer::Instance().SetModel(UserHavenModel{1, 0, 0});
    // The stores are the process's: the cats of the case before leave first.
    for (const auto& [key, cat] : UserCatsContainer::Instance().GetCatsData()) cat->catSaved = true;
    UserCatsContainer::Instance().RemoveSavedCats();
    RecordList<CatModel> cats;
    int id = 1;
    for (int i = 0; i < c.waiting; ++i, ++id) cats.push_back(fixtures::Cat(id, i));
    for (int i = 0; i < c.given; ++i, ++id) cats.push_back(fixtures::Cat(id, c.waiting + i, true));
    UserCatsContainer::Instance().SetModels(cats);
    ASSERT_EQ(UserCatsContainer::Instance().GetCatsCount(), c.waiting);
    if (c.before) UserCoreProgressContainer::Instance().UpdateUserLevelProgress(9, c.before->stars, c.before->gotCat);

    CoreGameController* round = g.OpenRound(9, c.maxLevel);
    g.runner->Advance(4.0);
    round->timer()->SetPause(true);
    round->timer()->SetTimeLeft(c.timeLeft);
    g.SolveRound(round);
    ASSERT_TRUE(round->board()->isGameFinished());

    auto& progress = UserCoreProgressContainer::Instance();
    auto record = progress.GetLevelProgressById(9);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->stars, c.after.stars);
    EXPECT_EQ(record->got_cat, c.after.gotCat);
    EXPECT_EQ(UserCatsContainer::Instance().GetCatsCount(), c.catsAfter);
    EXPECT_EQ(progress.GetMaxLevel(), c.maxAfter);
    EXPECT_EQ(Sent(c.completed), 1);
    EXPECT_EQ(Sent("result_scene_got_cat"), c.catsAfter - c.waiting);
    EXPECT_EQ(Sent("progress_level_completed"), 1);

    // Two seconds later the result layer shows the screen for it.
    g.runner->Advance(2.1);
    ASSERT_TRUE(VictoryScreen_SceneController::Instance);
    const RoundOutcome& shown = VictoryScreen_SceneController::Instance->outcome;
    EXPECT_EQ(shown.screen, c.screen);
    EXPECT_EQ(shown.replay, c.before.has_value());
    EXPECT_EQ(shown.catAdded, c.catsAfter > c.waiting);
  }
}

}  // namespace
