// The family's prize for each shipped cat kind: the stars the card shows are
// the stars the giveaway pays, the kind's own points.
#include "game/data/UserHavenContainer.h"
#include "shelter_fixture.h"

namespace {

using test::ShelterGame;
using test::States;

TEST(ShelterFamilyPoints, EachKindPaysAndShowsItsOwnPoints) {
  struct Case {
    int kind;
    std::vector<int> given;  // every need met
    int points;
  };
  const Case cases[] = {{1, {1, 1, 1}, 5}, {2, {2, 1}, 6}, {3, {2, 1}, 7}, {4, {1, 2}, 8}, {5, {2, 2, 2}, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ShelterGame g;
    ShelterGame::ClearCats();  // the stores are the process's
    UserHavenContainer::Instance().SetModel(UserHavenModel{1, 0, 0});  // two cats to the next level: no level-up
    g.AddCat(c.kind, c.given);
    g.Open();
    g.OpenSlot(0);
    g.runner->Step();
    const int stars = UserCoreProgressContainer::Instance().GetStarsCount();
    g.TapOn(g.P("FindButtonWrapper/FindHomeButton"));
    ASSERT_EQ(g.State(), States::giveAwayCat);
    g.Touch({360, 640});
    g.runner->Step();
    ASSERT_EQ(g.State(), States::family);
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), stars + c.points);
    engine::GameObject* prizes = g.S("Family/Prizes");
    ASSERT_TRUE(prizes && prizes->childCount() == 1u);
    EXPECT_EQ(ShelterGame::TextOf(prizes->GetChild(0)->Find("Quantity")), "x" + std::to_string(c.points));
    g.TapPath("Family/TakeButton");
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), stars + c.points) << "paid once";
  }
}

}  // namespace
