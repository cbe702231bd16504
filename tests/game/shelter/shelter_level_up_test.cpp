// The shelter's level-up at each level of the shipped configuration: the cat
// that fills a level raises the shelter, pays the new level's own prizes once,
// lists them in the popup and counts their stars in to the real total; the cat
// before it raises nothing.
#include "game/common/Events.h"
#include "game/data/UserBoostersContainer.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;
using test::States;

int Stars() { return UserCoreProgressContainer::Instance().GetStarsCount(); }
int Boosters(int id) { return UserBoostersContainer::Instance().GetBoostersCountById(id); }

// A cat of kind 1 (5 points) with every need met, given away from its page on
// a shelter at `level` with `saved` cats saved on it; the family's take button
// pressed.
struct GiveAway : ShelterGame {
  int stars = 0, rope = 0, time = 0;
  GiveAway(int level, int saved) {
    UserHavenContainer::Instance().SetModel(UserHavenModel{level, saved, 0});
    AddCat(1, {1, 1, 1});
    Open();
    OpenSlot(0);
    runner->Step();
    stars = Stars();
    rope = Boosters(1);
    time = Boosters(2);
    TapOn(P("FindButtonWrapper/FindHomeButton"));
    EXPECT_EQ(State(), States::giveAwayCat);
    Touch({360, 640});
    runner->Step();
  }
};

TEST(ShelterLevelUpByLevel, TheCatThatFillsALevelPaysTheNextLevelsOwnPrizes) {
  // Level n holds n + 1 cats; the prizes of the level reached (11 has no
  // record of its own and pays the default).
  struct Case {
    int reached, stars;
  };
  const Case cases[] = {{2, 10}, {3, 15}, {4, 15}, {5, 20}, {6, 20}, {7, 25}, {8, 25}, {9, 30}, {10, 30}, {11, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("shelter level " + std::to_string(c.reached));
    GiveAway g(c.reached - 1, c.reached - 1);
    auto& haven = UserHavenContainer::Instance();
    EXPECT_EQ(haven.GetLevel(), c.reached);
    EXPECT_EQ(haven.GetCatsSavedOnLevel(), 0);
    EXPECT_EQ(Stars(), g.stars + 5 + c.stars);
    EXPECT_EQ(Boosters(1), g.rope + 2);
    EXPECT_EQ(Boosters(2), g.time + 2);

    g.TapPath("Family/TakeButton");
    ASSERT_EQ(g.State(), States::prepareCat);
    auto* screen = Shelter_CatScreen::Instance.get();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->score, Stars() - c.stars) << "the count starts without the prize";
    g.runner->Advance(1);
    ASSERT_TRUE(ShelterGame::Shown(g.S("PrepareCat/LevelUpPopup")));
    engine::GameObject* prizes = g.S("PrepareCat/LevelUpPopup/Prizes");
    ASSERT_EQ(prizes->childCount(), 3u);
    EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(0)->Find("Count")), "x" + std::to_string(c.stars));
    EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(1)->Find("Count")), "x2");
    EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(2)->Find("Count")), "x2");
    g.runner->Advance(3);
    EXPECT_EQ(screen->score, Stars());
    EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/ScoreWrapper/Value")), std::to_string(Stars()));
    EXPECT_EQ(ShelterGame::TextOf(g.S("PrepareCat/LevelUpPopup/PopupStar/LevelValue")),
              std::to_string(c.reached) + "\n<size=90>ур.</size>");
    EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_SCREEN_OPENED), 1);
    g.TapPath("PrepareCat/LevelUpPopup/TakeButton");
    EXPECT_EQ(g.State(), States::catsList);
    // Shown and taken, paid once.
    EXPECT_EQ(Stars(), g.stars + 5 + c.stars);
    EXPECT_EQ(Boosters(1), g.rope + 2);
    ShelterGame::ClearCats();
    UserHavenContainer::Instance().pendingLevelUp = 0;
  }
}

TEST(ShelterLevelUpByLevel, TheCatBeforeTheLastRaisesNothingAndPaysOnlyItsPoints) {
  for (int level : {1, 2, 5, 9, 10}) {
    SCOPED_TRACE("shelter level " + std::to_string(level));
    GiveAway g(level, level - 1);  // level n holds n + 1 cats: one more is still to come
    auto& haven = UserHavenContainer::Instance();
    EXPECT_EQ(haven.GetLevel(), level);
    EXPECT_EQ(haven.GetCatsSavedOnLevel(), level);
    EXPECT_EQ(haven.pendingLevelUp, 0);
    EXPECT_EQ(Stars(), g.stars + 5);
    EXPECT_EQ(Boosters(1), g.rope);
    EXPECT_EQ(Boosters(2), g.time);
    g.TapPath("Family/TakeButton");
    EXPECT_EQ(g.State(), States::catsList);
    g.runner->Advance(2);
    EXPECT_FALSE(ShelterGame::Shown(g.S("PrepareCat/LevelUpPopup")));
    EXPECT_EQ(test::Sent(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_SCREEN_OPENED), 0);
    ShelterGame::ClearCats();
  }
}

}  // namespace
