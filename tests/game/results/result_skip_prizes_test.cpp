// The result screens that pay level prizes, skipped by a tap at any moment of
// their sequence: the skip still opens the rewards window, its take button pays
// the level's shipped prizes exactly once, and the screen ends with its
// buttons. A screen without prizes skips to its next button and pays nothing.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "result_fixture.h"

namespace {

using test::ResultGame;
using test::Round;

// A spot on the screen with no button at any moment (right of the cat).
constexpr engine::Vec2 kElsewhere{660, 620};

std::map<int, int> Resources() {
  std::map<int, int> r;
  for (int id = 1; id <= 3; ++id) r[id] = UserResourcesContainer::Instance().GetResourceCountById(id);
  return r;
}

// The resources plus the shipped prizes of `level`.
std::map<int, int> WithPrizesOf(std::map<int, int> r, int level) {
  for (const auto& prize : ConfigLevelsContainer::Instance().GetLevelConfigById(level)->prizes_models)
    r[prize->entity_id] += prize->count;
  return r;
}

std::set<std::string> ShownButtons(VictoryScreen_Base& s) {
  std::set<std::string> shown;
  for (const auto* b : {&s.nextButton, &s.playButton, &s.reloadButton, &s.mapButton, &s.shelter})
    if (ResultGame::Shown(*b)) shown.insert((*b)->name());
  return shown;
}

TEST(ResultSkipPrizes, EveryScreenWithPrizesOpensItsWindowOnASkipAndPaysOnce) {
  struct Case {
    const char* name;
    ResultScreen state;
    Round round;
  };
  const Case cases[] = {
      {"2 stars, first run", ResultScreen::TwoStars, {12, 13}},
      {"2 stars, replay", ResultScreen::TwoStars, {12, 13, true}},
      {"3 stars with a cat", ResultScreen::ThreeStars, {9, 10, false, 3, true}},
      {"3 stars with a cat, replay", ResultScreen::ThreeStars, {9, 12, true, 3, true}},
      {"3 stars, the shelter full", ResultScreen::ThreeStarsNoSpace, {10, 11}},
      {"3 stars, the shelter full, replay", ResultScreen::ThreeStarsNoSpace, {10, 12, true}},
      {"3 stars, the cat given before", ResultScreen::ThreeStarsNoCatInHaven, {9, 12, true}},
  };
  // Before the first star, between the stars and the counter, just before the
  // window would open by itself.
  for (double tapAt : {0.05, 1.4, 2.2}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", skipped at " + std::to_string(tapAt) + " s");
      ResultGame game;
      ASSERT_FALSE(ConfigLevelsContainer::Instance().GetLevelConfigById(c.round.level)->prizes_models.empty());
      const auto before = Resources();
      VictoryScreen_Base& s = game.ShowResult(c.state, c.round);
      game.RunTo(tapAt);
      game.TapAt(kElsewhere);
      ASSERT_TRUE(s.finalStateShown);
      EXPECT_TRUE(ResultGame::Shown(s.rewardsWrapper)) << "the skip shows the rewards window";
      EXPECT_FALSE(ResultGame::Shown(s.nextButton));
      EXPECT_EQ(Resources(), before) << "nothing is paid before the take";
      game.TakeRewards();
      game.RunTo(tapAt + 6);
      EXPECT_EQ(Resources(), WithPrizesOf(before, c.round.level));
      EXPECT_TRUE(game.LiveLayer()->rewardsGiven);
      EXPECT_EQ(ResultGame::Sent("result_scene_take_button_clicked"), 1);
      // Further taps on the final card pay nothing more.
      game.TapAt(kElsewhere);
      game.RunTo(tapAt + 12);
      EXPECT_EQ(Resources(), WithPrizesOf(before, c.round.level));
      EXPECT_EQ(ShownButtons(s), (std::set<std::string>{"Play", "Reload", "Map", "Shelter"}));
    }
  }
}

TEST(ResultSkipPrizes, ScreensWithoutPrizesSkipToTheirNextButtonAndPayNothing) {
  struct Case {
    const char* name;
    ResultScreen state;
    Round round;
  };
  const Case cases[] = {
      {"1 star on a level with prizes", ResultScreen::OneStar, {9, 10}},
      {"2 stars before the prizes", ResultScreen::TwoStarsNoRewards, {2, 3}},
      {"3 stars on the first levels", ResultScreen::ThreeStarsNoRewards, {2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    const auto before = Resources();
    VictoryScreen_Base& s = game.ShowResult(c.state, c.round);
    game.RunTo(0.5);
    game.TapAt(kElsewhere);
    EXPECT_FALSE(ResultGame::Shown(s.rewardsWrapper));
    EXPECT_TRUE(ResultGame::Shown(s.nextButton));
    game.RunTo(6);
    EXPECT_EQ(Resources(), before);
    EXPECT_FALSE(game.LiveLayer()->rewardsGiven);
  }
}

}  // namespace
