// Crediting prize records, and the level prizes with their statistics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../data/fixtures.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/results/PrizeManager.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

std::shared_ptr<PrizeModel> Prize(const std::string& type, int id, int count) {
  return std::make_shared<PrizeModel>(PrizeModel{type, id, count});
}

// Everything a prize could change.
struct Holdings {
  // The order of these fields is a contract: Now(), operator- and the expected rows in the tests
  // all fill them by position, so a new or moved field has to change in each of those places.
  int stars, cutBoosters, timeBoosters, food, hairbrush, pill;
  static Holdings Now() {
    auto& b = UserBoostersContainer::Instance();
    auto& r = UserResourcesContainer::Instance();
    return {UserCoreProgressContainer::Instance().GetStarsCount(),
            b.GetBoostersCountById(1),
            b.GetBoostersCountById(2),
            r.GetResourceCountById(1),
            r.GetResourceCountById(2),
            r.GetResourceCountById(3)};
  }
  // Subtracts field by field, so a test can check what one call changed whatever the stores held
  // before it.
  Holdings operator-(const Holdings& o) const {
    return {stars - o.stars,         cutBoosters - o.cutBoosters, timeBoosters - o.timeBoosters,
            food - o.food,           hairbrush - o.hairbrush,     pill - o.pill};
  }
  bool operator==(const Holdings&) const = default;
};

TEST(PrizeManager, EachTypeCreditsItsOwnStoreAndUnknownTypesNothing) {
  fixtures::Services services;
  struct Case {
    PrizeModel prize;
    // The change expected from a single credit; {} leaves all six fields at zero, meaning the
    // prize must change nothing.
    Holdings change;
  };
  const Case cases[] = {
      {{"stars", 7, 3}, {3, 0, 0, 0, 0, 0}},  // the id of a star prize is not looked at
      {{"boosters", 1, 2}, {0, 2, 0, 0, 0, 0}},
      {{"resources", 2, 1}, {0, 0, 0, 0, 1, 0}},
      {{"Resources", 2, 1}, {}},
      {{"booster", 1, 2}, {}},
      {{"gems", 1, 5}, {}},
      {{"", 3, 1}, {}},
  };
  // One session serves all the cases, and the stores are not reset between them, so the counts
  // pile up and only differences are compared.
  auto session = Session::OverStores();
  for (const Case& c : cases) {
    SCOPED_TRACE("type \"" + c.prize.entity_type + "\"");
    const Holdings before = Holdings::Now();
    PrizeManager::HandlePrize(session->player, c.prize);
    EXPECT_EQ(Holdings::Now() - before, c.change);
    // A fresh snapshot separates the second credit from the first: the star case adds 3 twice, 6
    // in all, yet each comparison must see 3.
    const Holdings middle = Holdings::Now();
    PrizeManager::AddPrizes(session->player, c.prize);  // the single-record form is the same operation
    EXPECT_EQ(Holdings::Now() - middle, c.change);
  }
}

TEST(PrizeManager, AnArrayIsCreditedInOrderSkippingNullRecords) {
  // Booster counts stop at 0, so the order shows: -5 then +3 ends at 3; the
  // other way round it would end at 0.
  UserBoostersContainer::Instance().ChangeBoosterCountById(2, 1);
  // The null sits between the two prizes, so the +3 is credited only if the loop carries on past
  // it.
  PrizeManager::AddPrizes(Session::OverStores()->player,
                          RecordList<PrizeModel>{Prize("boosters", 2, -5), nullptr, Prize("boosters", 2, 3)});
  // From 1, -5 stops at 0 and +3 gives 3; without the stop the sum would be -1 in either order.
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(2), 3);
}

TEST(LevelPrizes, OneDroppedStatisticPerPrizeOfAKnownResourceInOrder) {
  fixtures::Services services;
  auto level = std::make_shared<LevelModel>();
  level->id = 12;
  // The ids are out of numeric order and the counts differ, so the events below show that list
  // order is kept and that each reports 1, not the count. Id 9 gets no event but stays in the
  // returned list.
  level->prizes_models = {Prize("resources", 1, 2), Prize("resources", 3, 1), Prize("resources", 9, 1),
                          Prize("resources", 2, 4)};
  auto early = std::make_shared<LevelModel>();
  early->id = 3;
  early->prizes_models = {Prize("resources", 1, 1)};
  ConfigLevelsContainer::Instance().SetModels({level, early});
  auto& progress = UserCoreProgressContainer::Instance();

  progress.SetNewActiveLevel(12);
  auto rewards = VictoryScreen_SceneController::GetRewards(*Session::OverStores());
  // Ends the test here on an empty result, before the next line dereferences it.
  ASSERT_TRUE(rewards);
  EXPECT_EQ(*rewards, level->prizes_models);  // the records themselves, unchanged
  EXPECT_EQ(services.names(), (std::vector<std::string>{R"(result_scene {"result_scene_resource_1_dropped":1})",
                                                        R"(result_scene {"result_scene_resource_3_dropped":1})",
                                                        R"(result_scene {"result_scene_resource_2_dropped":1})"}));
  // Compares totals, not a difference, so it also needs the stores to be at zero when the test
  // starts.
  EXPECT_EQ(Holdings::Now(), Holdings{});  // taking the list credits nothing

  // Without this the three events of level 12 would still be listed and fail the last check.
  services.analytics().events.clear();
  progress.SetNewActiveLevel(3);  // below the first level with prizes, though configured
  EXPECT_FALSE(VictoryScreen_SceneController::GetRewards(*Session::OverStores()));
  EXPECT_TRUE(services.names().empty());
}

}  // namespace
