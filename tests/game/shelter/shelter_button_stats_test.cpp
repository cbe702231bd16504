// The statistics each shelter button sends when pressed through the pointer,
// for a player still counted as new (highest level 5) and one past it (6):
// the shelter's own event always, the new players' event only for the first.
#include <functional>
#include <string>
#include <vector>

#include "game/common/Events.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;
using test::States;

struct Stat {
  std::string group, name;
};

TEST(ShelterButtonStats, EachButtonSendsItsEventAndTheNewPlayersOneOnlyToNewPlayers) {
  struct Case {
    const char* name;
    // Brings the shelter to the button, from the list with one ready cat.
    std::function<void(ShelterGame&)> reach;
    const char* button;  // a path under the shelter layer, or a slot's child
    bool inSlot;
    bool withCat;  // a ready cat in the shelter (the play button shows only in an empty one)
    std::vector<Stat> always, newPlayers;
  };
  auto toPage = [](ShelterGame& g) {
    g.OpenSlot(0);
    g.runner->Step();
  };
  auto toFamily = [](ShelterGame& g) {
    g.OpenSlot(0);
    g.runner->Step();
    g.TapOn(g.P("FindButtonWrapper/FindHomeButton"));
    g.Touch({360, 640});
    g.runner->Step();
  };
  const Case cases[] = {
      {"the slot's find-home button", [](ShelterGame&) {}, "FindHomeButton", true, true,
       {{Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_FIND_HOME_CLICKED}},
       {{Events::GROUP_NEW_USERS, Events::NEW_USERS_SLOTS_SCREEN_FIND_HOME_CLICKED}}},
      {"the page's find-home button", toPage, "PrepareCat/CatPages/CatPage/Shelter_PrepareCatPage/FindButtonWrapper/FindHomeButton",
       false, true, {{Events::GROUP_HAVEN, Events::HAVEN_PREPARE_SCREEN_FIND_HOME_CLICKED}}, {}},
      {"the family's take button", toFamily, "Family/TakeButton", false, true,
       {{Events::GROUP_HAVEN, Events::HAVEN_REWARDS_SCREEN_TAKE_BUTTON_CLICKED}},
       {{Events::GROUP_NEW_USERS, Events::NEW_USERS_REWARDS_TAKE_BUTTON_CLICKED}}},
      {"the list's play button", [](ShelterGame&) {}, "CatsList/PlayButton", false, false,
       {{Events::GROUP_HAVEN, Events::HAVEN_SLOTS_SCREEN_PLAY}},
       {{Events::GROUP_NEW_USERS, Events::NEW_USERS_SLOTS_SCREEN_PLAY}}},
  };
  for (int maxLevel : {5, 6}) {
    const bool newPlayer = maxLevel == 5;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", highest level " + std::to_string(maxLevel));
      ShelterGame g(maxLevel);
      ShelterGame::ClearCats();  // the stores are the process's: the case before left its cat
      if (c.withCat) g.AddCat(1, {1, 1, 1});
      g.Open();
      c.reach(g);
      std::vector<Stat> all = c.always;
      all.insert(all.end(), c.newPlayers.begin(), c.newPlayers.end());
      for (const Stat& s : all) EXPECT_EQ(test::Sent(s.group, s.name), 0) << s.name << " before the press";
      engine::GameObject* button = c.inSlot ? g.Slots().at(0)->Find(c.button) : g.S(c.button);
      ASSERT_TRUE(ShelterGame::Shown(button)) << c.button;
      g.TapOn(button);
      g.runner->Step();
      for (const Stat& s : c.always) EXPECT_EQ(test::Sent(s.group, s.name), 1) << s.name;
      for (const Stat& s : c.newPlayers) EXPECT_EQ(test::Sent(s.group, s.name), newPlayer ? 1 : 0) << s.name;
    }
  }
}

}  // namespace
