/*
 * Runs the DataChecks functions over generated configurations, the shipped one and player
 * progress, with values on both sides of the limits. The Find functions answer with a text that is
 * empty when there is no fault, so the tests compare emptiness and print the text on a failure.
 * The Bound functions change the progress they are given and return whether it needed changing.
 * The table of bounds starts each row from Playable(), makes a small edit and then asks for a
 * fault.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "../backend/backend_fixture.h"
#include "engine/res/assets.h"
#include "game/data/DataChecks.h"
#include "game/data/JsonMapper.h"

namespace {

// A playable configuration: `levels` levels of two cats and one rope, in cities of 30.
ConfigDataModel Playable(int levels) {
  // Each call parses the text anew. The records hang on shared pointers, so a configuration copied
  // from a common one would let the edit of one case leak into the next.
  auto config = JsonMapper::Read<ConfigDataModel>(kp_test::PlayableConfig(levels).dump());
  EXPECT_TRUE(config && config.value());
  // Both tests are needed before the dereference: the first for a failed read, the second for a
  // read that gave a null pointer. The empty model lets the caller run on after the failure has
  // been recorded.
  return config && config.value() ? *config.value() : ConfigDataModel{};
}

// Relies on levels_models being in id order from 1 without gaps, so id 3 is index 2. There is no
// range check, so the id must be one the configuration has.
LevelModel& Level(ConfigDataModel& c, int id) { return *c.levels_models[static_cast<std::size_t>(id - 1)]; }
void AddCats(LevelModel& level, int count) {
  for (int i = 0; i < count; ++i) {
    auto cat = std::make_shared<BaseCatSphereModel>();
    // The added cats share one point well inside the board, so their positions give no fault and
    // the count alone decides the case.
    cat->position = {360, 640};
    level.base_cats_spheres_models.push_back(cat);
  }
}
void AddRopes(LevelModel& level, int count) {
  for (int i = 0; i < count; ++i) {
    auto rope = std::make_shared<BaseRopeModel>();
    rope->from_to = {1, 0};
    level.base_ropes_models.push_back(rope);
  }
}

TEST(DataChecks, TheShippedConfigurationCanBePlayedByANewPlayer) {
  const std::string text =
      kp_test::ReadAll(std::filesystem::path(engine::AssetsRoot()) / "Resources/DataDefaults/config_data.txt");
  ASSERT_LE(text.size(), DataChecks::kMaxConfigTextBytes);
  auto config = JsonMapper::Read<ConfigDataModel>(text);
  ASSERT_TRUE(config && config.value());
  EXPECT_EQ(DataChecks::FindConfigFault(*config.value()), "");
  EXPECT_EQ(DataChecks::FindProgressFault(*config.value(), UserCoreProgressModel{}), "");
}

// Each bound, met exactly and passed by one.
TEST(DataChecks, EveryBoundAdmitsItsLimitAndRefusesOneMore) {
  struct Case {
    const char* name;
    int levels;
    std::function<void(ConfigDataModel&)> edit;
    bool playable;
  };
  auto none = [](ConfigDataModel&) {};
  // Playable's levels have two cats and one rope, hence the - 2 and - 1 in the rows that meet a
  // limit exactly. Some rows edit a second field to keep another rule from answering first: the
  // one-second round also lowers its thresholds, since none may exceed the round, and the city of
  // 31 takes level 31 from the second city and drops that city, so each level still belongs to one
  // city and only the size is too big. The 31-level rows need that number to get a second city at
  // all.
  const Case cases[] = {
      {"the fewest levels", DataChecks::kMinLevels, none, true},
      {"one level fewer", DataChecks::kMinLevels - 1, none, false},
      {"the most levels", DataChecks::kMaxLevels, none, true},
      {"one level more", DataChecks::kMaxLevels + 1, none, false},
      {"the most cats", 5, [](ConfigDataModel& c) { AddCats(Level(c, 2), DataChecks::kMaxCatsPerLevel - 2); }, true},
      {"one cat more", 5, [](ConfigDataModel& c) { AddCats(Level(c, 2), DataChecks::kMaxCatsPerLevel - 1); }, false},
      {"one cat", 5, [](ConfigDataModel& c) { Level(c, 3).base_cats_spheres_models.pop_back(); Level(c, 3).base_ropes_models.clear(); }, false},
      {"the most ropes", 5, [](ConfigDataModel& c) { AddRopes(Level(c, 2), DataChecks::kMaxRopesPerLevel - 1); }, true},
      {"one rope more", 5, [](ConfigDataModel& c) { AddRopes(Level(c, 2), DataChecks::kMaxRopesPerLevel); }, false},
      {"no rope", 5, [](ConfigDataModel& c) { Level(c, 5).base_ropes_models.clear(); }, false},
      {"a cat in the top right corner", 5,
       [](ConfigDataModel& c) { Level(c, 1).base_cats_spheres_models[0]->position = {DataChecks::kBoardWidth, DataChecks::kBoardHeight}; }, true},
      {"a cat past the right edge", 5,
       [](ConfigDataModel& c) { Level(c, 1).base_cats_spheres_models[0]->position = {DataChecks::kBoardWidth + 1, 0}; }, false},
      {"a cat above the top", 5, [](ConfigDataModel& c) { Level(c, 1).base_cats_spheres_models[0]->position = {0, -1}; }, false},
      {"a one-second round", 5, [](ConfigDataModel& c) { Level(c, 4).time_capacity = 1; Level(c, 4).time_limit_config = {1, 0}; }, true},
      {"a round of no time", 5, [](ConfigDataModel& c) { Level(c, 4).time_capacity = 0; Level(c, 4).time_limit_config = {0}; }, false},
      {"the longest round", 5, [](ConfigDataModel& c) { Level(c, 4).time_capacity = DataChecks::kMaxRoundSeconds; }, true},
      {"one second longer", 5, [](ConfigDataModel& c) { Level(c, 4).time_capacity = DataChecks::kMaxRoundSeconds + 1; }, false},
      {"a threshold of the whole round", 5, [](ConfigDataModel& c) { Level(c, 2).time_limit_config = {60}; }, true},
      {"a threshold past the round", 5, [](ConfigDataModel& c) { Level(c, 2).time_limit_config = {61, 0}; }, false},
      {"four thresholds", 5, [](ConfigDataModel& c) { Level(c, 2).time_limit_config = {50, 40, 20, 0}; }, false},
      {"no threshold", 5, [](ConfigDataModel& c) { Level(c, 2).time_limit_config.clear(); }, false},
      {"a full city", 30, none, true},
      {"a city of 31", 31, [](ConfigDataModel& c) { c.city_models[0]->levels_ids.push_back(31); c.city_models.pop_back(); }, false},
      {"a level in no city", 31, [](ConfigDataModel& c) { c.city_models.pop_back(); }, false},
      {"cities out of order", 31, [](ConfigDataModel& c) { std::swap(c.city_models[0]->id, c.city_models[1]->id); }, false},
      {"levels out of play order", 5, [](ConfigDataModel& c) { std::swap(c.city_models[0]->levels_ids[1], c.city_models[0]->levels_ids[2]); }, false},
      {"a level given twice", 5, [](ConfigDataModel& c) { c.levels_models[4]->id = 4; }, false},
      {"the most slots", 5,
       [](ConfigDataModel& c) { c.haven_models.push_back(std::make_shared<ConfigHavenModel>()); c.haven_models[0]->slots_count = DataChecks::kMaxSlots; }, true},
      {"one slot more", 5,
       [](ConfigDataModel& c) { c.haven_models.push_back(std::make_shared<ConfigHavenModel>()); c.haven_models[0]->slots_count = DataChecks::kMaxSlots + 1; }, false},
      {"a negative prize", 5,
       [](ConfigDataModel& c) { Level(c, 5).prizes_models.push_back(std::make_shared<PrizeModel>(PrizeModel{"stars", 1, -1})); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigDataModel config = Playable(c.levels);
    c.edit(config);
    const std::string fault = DataChecks::FindConfigFault(config);
    EXPECT_EQ(fault.empty(), c.playable) << fault;
  }
}

// With 40 levels, max_level may reach 41, one past the last, which means every level is done; 42
// is refused. active_level must be a real level, 1 to 40, and active_city_id 1 or 2. opened_city
// may also be 0, but not 3.
TEST(DataChecks, TheProgressMustPointAtLevelsAndCitiesTheConfigurationHas) {
  const ConfigDataModel config = Playable(40);  // cities 1 and 2
  struct Case {
    int maxLevel, activeLevel, activeCity, openedCity;
    bool fits;
  };
  const Case cases[] = {
      {1, 1, 1, 1, true},   {41, 40, 2, 2, true},  // every level done
      {42, 40, 1, 1, false}, {41, 41, 1, 1, false}, {5, 0, 1, 1, false}, {0, 1, 1, 1, false},
      {5, 5, 3, 1, false},  {5, 5, 0, 1, false},   {5, 5, 1, 0, true},   {5, 5, 1, 3, false},
  };
  for (const Case& c : cases) {
    UserCoreProgressModel p;
    p.max_level = c.maxLevel;
    p.active_level = c.activeLevel;
    p.active_city_id = c.activeCity;
    p.opened_city = c.openedCity;
    const std::string fault = DataChecks::FindProgressFault(config, p);
    EXPECT_EQ(fault.empty(), c.fits) << c.maxLevel << " " << c.activeLevel << " " << c.activeCity << " " << c.openedCity
                                     << ": " << fault;
    if (!c.fits) {
      // Repairs p in place. The second look shows that the bounded values agree with each other
      // and with the configuration, not just that something was changed.
      EXPECT_TRUE(DataChecks::BoundProgress(config, p));
      EXPECT_EQ(DataChecks::FindProgressFault(config, p), "");
    }
  }
}

TEST(DataChecks, LevelRecordsAreBoundedToThreeStarsAndOneCat) {
  UserCoreProgressModel p;
  // One record inside the bounds, one above, one below, and the extremes of int. Stars are held to
  // 0 to 3 and got_cat to 0 or 1, so {7, 5} becomes {3, 1} and {-2, -1} becomes {0, 0}.
  for (auto [stars, gotCat] : {std::pair{3, 1}, {7, 5}, {-2, -1}, {INT_MAX, INT_MIN}})
    p.level_progress.push_back(std::make_shared<LevelProgressModel>(LevelProgressModel{1, stars, gotCat}));
  EXPECT_TRUE(DataChecks::BoundLevelRecords(p));
  std::vector<std::pair<int, int>> bounded;
  for (const auto& l : p.level_progress) bounded.emplace_back(l->stars, l->got_cat);
  EXPECT_EQ(bounded, (std::vector<std::pair<int, int>>{{3, 1}, {3, 1}, {0, 0}, {3, 0}}));
  // A second pass finds nothing left to change and says so by returning false.
  EXPECT_FALSE(DataChecks::BoundLevelRecords(p));
}

}  // namespace
