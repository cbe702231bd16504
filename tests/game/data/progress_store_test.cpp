/*
 * Checks how the progress store turns level results and free stars into a star total, city
 * unlocks, the highest level and map analytics. Tests load a user model through Fill, make one or
 * more store calls, then read the return value, the store's getters and two logs: channels raised
 * and analytics sent. City configuration and the store are shared instances, so the fixture sets
 * the cities before each test, and loops that check a log clear it before the call under test.
 */
#include <gtest/gtest.h>

#include "fixtures.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

using fixtures::City;
using fixtures::Progress;

// Two cities of three levels: the second opens at 220 stars (its default threshold).
struct ProgressStore : ::testing::Test {
  fixtures::Services services;
  fixtures::ChannelLog channels;
  UserCoreProgressContainer& store = UserCoreProgressContainer::Instance();

  void SetUp() override { ConfigCitiesContainer::Instance().SetModels({City(1, 0, {1, 2, 3}), City(2, 0, {4, 5, 6})}); }

  // The defaults put the player on level 4, the first of city 2, with no free stars; a test names
  // only what it depends on.
  void Fill(RecordList<LevelProgressModel> levels, int freeStars = 0, int maxLevel = 4, int activeLevel = 4) {
    UserCoreProgressModel model;
    model.level_progress = std::move(levels);
    model.free_stars = freeStars;
    model.max_level = maxLevel;
    model.active_level = activeLevel;
    store.SetUserModel(model);
  }
};

// The unlock check adds the run's whole star count, not its gain over the stored best.
TEST_F(ProgressStore, CityUnlockUsesTheRunsWholeStarCount) {
  struct Case {
    const char* what;
    RecordList<LevelProgressModel> levels;
    int freeStars;
    int level, stars;
    bool raised;
    bool stored;
    int totalAfter;
  };
  // Row 2: 215 free plus 2 stored is 217, and the check adds the full 3 to reach 220, so city 2 is
  // raised although the new total is only 218. Row 3 stores nothing, yet 218 + 2 also reaches 220.
  // Row 5 starts at the threshold, so there is no crossing to raise.
  const Case cases[] = {
      {"first 3-star win from 218", {}, 218, 9, 3, true, true, 221},
      {"replay 2 -> 3 stars from 217", {Progress(9, 2)}, 215, 9, 3, true, true, 218},
      {"worse replay still checks", {Progress(9, 3)}, 215, 9, 2, true, false, 218},
      {"short of the threshold", {}, 216, 9, 3, false, true, 219},
      {"already past it", {}, 220, 9, 3, false, true, 223},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    channels.raised.clear();
    services.analytics().events.clear();
    Fill(c.levels, c.freeStars);
    // Level 9 is in neither configured city, so the unlock here depends on the star total and not
    // on the level's place.
    EXPECT_EQ(store.UpdateUserLevelProgress(c.level, c.stars, 0), c.stored);
    EXPECT_EQ(store.GetStarsCount(), c.totalAfter);
    EXPECT_EQ(channels.raised, c.raised ? std::vector<std::string>{"city 2"} : std::vector<std::string>{});
    if (c.raised) {
      EXPECT_EQ(services.names(), (std::vector<std::string>{R"(map {"city_id_1":{"map_city_unlocked":1}})"}));
    }
  }
}

TEST_F(ProgressStore, SeveralCitiesPassingOnOneCallEachRaiseInOrder) {
  // One step from 100 to 450 crosses the gates at 220 and 400. City 4 keeps its default gate and
  // must stay silent at 450.
  ConfigCitiesContainer::Instance().SetModels({City(1, 0, {1}), City(2, 0, {2}), City(3, 400, {3}), City(4, 0, {4})});
  Fill({}, 100);
  store.AddFreeStars(350);
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"city 2", "city 3"}));
  EXPECT_EQ(store.GetStarsCount(), 450);
}

TEST_F(ProgressStore, AddFreeStarsChecksBeforeAdding) {
  Fill({}, 215);
  // The check needs the old total: 215 is below 220 and 215 + 10 passes it. Were the stars added
  // first, the check would start from 225 and see no crossing.
  store.AddFreeStars(10);
  EXPECT_EQ(channels.raised, (std::vector<std::string>{"city 2"}));
  EXPECT_EQ(store.GetStarsCount(), 225);
}

TEST_F(ProgressStore, BestResultKeepsStarsAndGotCatNeverGoesBack) {
  struct Case {
    int storedStars, storedCat;
    int stars, gotCat;
    bool result;
    int starsAfter, catAfter;
  };
  // The result is true whenever the run has at least the stored stars, even if the record ends up
  // the same, as in the last row.
  const Case cases[] = {
      {2, 0, 1, 1, false, 2, 0},  // worse: nothing changes, not even got_cat
      {2, 0, 2, 1, true, 2, 1},   // same stars: got_cat rises
      {2, 1, 3, 0, true, 3, 1},   // better without a cat: got_cat stays 1
      {3, 1, 3, 0, true, 3, 1},
  };
  for (const auto& c : cases) {
    auto stored = Progress(2, c.storedStars, c.storedCat);
    Fill({stored});
    EXPECT_EQ(store.UpdateUserLevelProgress(2, c.stars, c.gotCat), c.result);
    EXPECT_EQ(store.GetLevelProgressById(2), stored);  // the record is updated in place
    EXPECT_EQ(stored->stars, c.starsAfter);
    EXPECT_EQ(stored->got_cat, c.catAfter);
  }
}

TEST_F(ProgressStore, DuplicateLevelRecordsKeepTheLaterAtTheFirstPlace) {
  auto later = Progress(1, 3);
  Fill({Progress(1, 1), Progress(2, 2), later});
  EXPECT_EQ(store.GetLevelProgressById(1), later);
  // 3 + 2: the replaced one-star record must not be counted as well, which would give 6.
  EXPECT_EQ(store.GetStarsCount(), 5);
  auto model = store.GetModel();
  ASSERT_EQ(model->level_progress.size(), 2u);
  EXPECT_EQ(model->level_progress[0], later);
  EXPECT_EQ(model->max_level, 4);
}

TEST_F(ProgressStore, MaxLevelGrowsOnlyFromTheHighestLevel) {
  struct Case {
    int maxLevel, activeLevel;
    bool force;
    bool result;
    int after;
  };
  // With active level 3 below the highest, 7, the number stays put whatever the force flag says.
  for (const auto& c : {Case{7, 7, false, true, 8}, Case{7, 3, false, false, 7}, Case{7, 3, true, false, 7},
                        Case{7, 7, true, true, 8}}) {
    Fill({}, 0, c.maxLevel, c.activeLevel);
    EXPECT_EQ(store.UpdateMaxLevel(c.force), c.result);
    EXPECT_EQ(store.GetMaxLevel(), c.after);
  }
}

TEST_F(ProgressStore, NewUserUpToLevelFive) {
  // The active level is 4 in both fills, so the highest level alone decides.
  Fill({}, 0, 5);
  EXPECT_TRUE(store.IsNewUser());
  Fill({}, 0, 6);
  EXPECT_FALSE(store.IsNewUser());
}

TEST_F(ProgressStore, AllCityLevelsPlayedWithoutEnoughStars) {
  struct Case {
    const char* what;
    int curCity;
    int lastStars;
    std::vector<std::string> sent;
  };
  const std::string any = R"(map {"city_id_1":{"map_all_levels_any_stars_not_enough":1}})";
  const std::string three = R"(map {"city_id_1":{"map_all_levels_3_stars_not_enough":1}})";
  const Case cases[] = {
      {"all 3 stars", 1, 3, {any, three}},
      {"one with 2 stars", 1, 2, {any}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fill({Progress(1, 3), Progress(2, 3)});
    store.SetCurCityId(c.curCity);
    // Cleared after the setup calls, so that the list compared below holds only what the level
    // update sends.
    services.analytics().events.clear();
    store.UpdateUserLevelProgress(3, c.lastStars, 0);
    EXPECT_EQ(services.names(), c.sent);
  }

  // Not every level played, and the last configured city: nothing is sent.
  Fill({Progress(1, 3)});
  services.analytics().events.clear();
  store.UpdateUserLevelProgress(2, 3, 0);
  Fill({Progress(4, 3), Progress(5, 3)});
  store.SetCurCityId(2);
  store.UpdateUserLevelProgress(6, 3, 0);
  // One check covers both situations, because the log is not cleared between them.
  EXPECT_TRUE(services.analytics().events.empty());
}

TEST_F(ProgressStore, CityQueries) {
  Fill({}, 0, 4, 3);
  EXPECT_EQ(store.GetCityIdByLevelId(5), 2);
  // A level that no city holds falls back to city 1.
  EXPECT_EQ(store.GetCityIdByLevelId(77), 1);
  EXPECT_TRUE(store.IsCityLastLevel());  // active level 3 is city 1's last
  // The model has no level records, so this answer rests on the level numbers; an unconfigured
  // city, 9, is never done.
  EXPECT_TRUE(store.IsAllCityLevelsDone(1));
  EXPECT_FALSE(store.IsAllCityLevelsDone(2));
  EXPECT_FALSE(store.IsAllCityLevelsDone(9));

  store.SetCityOpenById(0);
  EXPECT_TRUE(store.IsCityOpenedById(1));
  EXPECT_FALSE(store.IsCityOpenedById(2));
  store.SetCityOpenById(2);
  EXPECT_TRUE(store.IsCityOpenedById(2));
  EXPECT_TRUE(store.IsCityOpened());  // active city 1 < opened 2
}

}  // namespace
