// The gift paw of the arc on the levels that give a booster (every fifth on
// the shipped levels): on a first win its paw carries the gift, the gift's
// booster drops in with its picture and the statistic is sent once; a replay
// draws no arc, or one without the drop on the screens whose arc comes on
// replays too; a level without a gift shows and sends none.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/image.h"
#include "result_fixture.h"

namespace {

using test::ResultGame;
using test::Round;

TEST(ResultGift, TheGiftPawDropsItsBoosterOnAFirstWinOfAGiftLevelOnly) {
  struct Case {
    const char* name;
    ResultScreen state;
    Round round;
    int boosterShown;  // the id of the booster that drops in, or 0
    int giftPaws;      // statistics of a gift paw on the arc
  };
  const Case cases[] = {
      {"level 5, 2 stars, first win", ResultScreen::TwoStars, {5, 6}, 2, 1},
      {"level 10, 3 stars, first win", ResultScreen::ThreeStars, {10, 11, false, 3, true}, 1, 1},
      {"level 10, the shelter full, first win", ResultScreen::ThreeStarsNoSpace, {10, 11}, 1, 1},
      {"level 10, 3 stars, replay", ResultScreen::ThreeStars, {10, 12, true, 3, true}, 0, 0},
      {"level 10, the shelter full, replay: the arc without the drop", ResultScreen::ThreeStarsNoSpace,
       {10, 12, true}, 0, 1},
      {"level 9, no gift", ResultScreen::ThreeStars, {9, 10, false, 3, true}, 0, 0},
      {"level 11, no gift", ResultScreen::TwoStars, {11, 12}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResultGame game;
    VictoryScreen_Base& s = game.ShowResult(c.state, c.round);
    bool dropped = false;
    while (game.Elapsed() < 4.0) {
      game.runner->Step(test::kDt);
      dropped = dropped || ResultGame::Shown(s.dropBooster);
    }
    EXPECT_EQ(dropped, c.boosterShown != 0);
    EXPECT_EQ(ResultGame::Sent("result_scene_paw_gift_dropped"), c.giftPaws);
    if (c.boosterShown) {
      EXPECT_EQ(s.dropBooster->sprite,
                engine::Resources::Load<engine::Sprite>("Sprites/Boosters/booster-id-" + std::to_string(c.boosterShown)));
    }
  }
}

}  // namespace
