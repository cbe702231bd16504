// Where the shelter's play buttons lead (the empty list's call to action and
// the empty slot's page), around the end of a city: the highest level's round
// while it is still to win here or the next city is open, the map (where the
// next city's lock is) once the city is done and its successor closed.
#include <string>

#include "game/data/UserCoreProgressContainer.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;

TEST(ShelterPlay, ThePlayButtonsLeadToTheHighestLevelUnlessTheNextCityIsStillClosed) {
  struct Case {
    const char* name;
    int maxLevel, openedCity;
    const char* layer;  // shown after the press
  };
  const Case cases[] = {
      {"a level inside the city", 29, 1, "CoreGameLayer"},
      {"the city's last level, still to win", 30, 1, "CoreGameLayer"},
      {"the city done, the next one closed", 31, 1, "MapLayer"},
      {"the city done, the next one open", 31, 2, "CoreGameLayer"},
  };
  for (const char* button : {"CatsList/PlayButton", "page"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(button) + ": " + c.name);
      ShelterGame g(c.maxLevel);
      ShelterGame::ClearCats();  // the stores are the process's
      auto model = *UserCoreProgressContainer::Instance().GetModel();
      model.opened_city = c.openedCity;
      model.active_city_id = 1;
      model.active_level = c.maxLevel == 31 ? 30 : c.maxLevel;  // as the last win left it
      UserCoreProgressContainer::Instance().SetUserModel(model);
      g.Open();
      engine::GameObject* press = nullptr;
      if (std::string(button) == "page") {
        g.OpenSlot(0);  // an empty slot
        g.runner->Step();
        press = g.P("PlayButtonWrapper/PlayButton");
      } else {
        press = g.S(button);
      }
      ASSERT_TRUE(ShelterGame::Shown(press));
      g.TapOn(press);
      g.runner->Step();
      EXPECT_FALSE(g.Layer("ShelterLayer")->activeSelf());
      EXPECT_TRUE(g.Layer(c.layer)->activeSelf());
      if (std::string(c.layer) == "CoreGameLayer") {
        EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), c.maxLevel);
      }
    }
  }
}

}  // namespace
