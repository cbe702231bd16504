// When the bot, as a player, heads for the shelter: only when there is
// something to do there.
#include "game/bot/BotDriver.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;

TEST(ShelterBot, GoesWhenACatIsReadyOrAHeldResourceMeetsANeed) {
  ShelterGame g;
  ShelterGame::Kind(9, {{1, 1}, {3, 1}});
  struct Case {
    std::vector<int> given;  // food, pill
    int food, pill;
    bool wants;
    const char* what;
  };
  const Case cases[] = {
      {{1, 1}, 0, 0, true, "a cat ready for a family"},
      {{0, 0}, 1, 0, true, "food for a hungry cat"},
      {{1, 0}, 5, 0, false, "only what the cat no longer needs"},
      {{0, 0}, 0, 0, false, "nothing to give"},
  };
  EXPECT_FALSE(BotWantsShelter()) << "no cat at all";
  for (const Case& c : cases) {
    ShelterGame::ClearCats();
    g.AddCat(9, c.given);
    ShelterGame::Hold(c.food, 0, c.pill);
    EXPECT_EQ(BotWantsShelter(), c.wants) << c.what;
  }
  // A cat already given away is no reason to go.
  ShelterGame::ClearCats();
  g.AddCat(9, {1, 1})->catSaved = true;
  EXPECT_FALSE(BotWantsShelter());
}

}  // namespace
