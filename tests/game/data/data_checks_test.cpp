/*
 * Tests the limits that DataChecks sets on a configuration and on a player's progress.
 * Configurations come from kp_test::PlayableConfig or the shipped text and reach the model through
 * JsonMapper::Read; a test then asks DataChecks for a fault, and an empty string means none. Two
 * tests work a stage earlier, on text read with ConfigReadLimits, and compare the exact words of
 * the refusal. The last two cover the Bound functions, which repair progress in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <string>

#include "../backend/backend_fixture.h"
#include "engine/res/assets.h"
#include "game/data/DataChecks.h"
#include "game/data/JsonMapper.h"

namespace {

// A playable configuration: `levels` levels of two cats and one rope, in cities of 30.
ConfigDataModel Playable(int levels) {
  auto config = JsonMapper::Read<ConfigDataModel>(kp_test::PlayableConfig(levels).dump());
  // EXPECT records a failure and carries on, so the return below falls back to an empty model
  // instead of dereferencing a failed or null read.
  EXPECT_TRUE(config && config.value());
  return config && config.value() ? *config.value() : ConfigDataModel{};
}

// Ids count from 1 and the vector from 0, so id 3 is levels_models[2]. Nothing checks the range
// here: the id must be one that Playable made.
LevelModel& Level(ConfigDataModel& c, int id) { return *c.levels_models[static_cast<std::size_t>(id - 1)]; }
// Adds to the cats already there. A playable level starts with two, so kMaxCatsPerLevel - 2 more
// reach the limit.
void AddCats(LevelModel& level, int count) {
  for (int i = 0; i < count; ++i) {
    auto cat = std::make_shared<BaseCatSphereModel>();
    cat->position = {360, 640};
    level.base_cats_spheres_models.push_back(cat);
  }
}
// Adds to the one rope a playable level has, so kMaxRopesPerLevel - 1 more reach the limit. The
// added ropes are all alike, so the most-ropes case also relies on repeats of one pair being
// accepted.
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
  // A default-constructed progress stands for a player who has not played yet.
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
  // Several edits touch a second field to keep another rule intact. The one-second round lowers
  // its thresholds to {1, 0}, since a threshold may not exceed the round, as {60} and {61, 0}
  // show. For "a city of 31", 31 levels make cities of 30 and 1; level 31 moves into the first and
  // the second is dropped, so that no level is listed twice.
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
    // Built anew for each case, because the edit changes the configuration in place.
    ConfigDataModel config = Playable(c.levels);
    c.edit(config);
    const std::string fault = DataChecks::FindConfigFault(config);
    // Works both ways: a playable case must yield no fault and any other case some fault. The
    // wording of the fault is only printed, not compared.
    EXPECT_EQ(fault.empty(), c.playable) << fault;
  }
}

// Every array of a configuration text is bounded while the text is read:
// one at its bound reads, one element more is refused, naming where, before a
// record is built.
TEST(DataChecks, EveryArrayOfAConfigurationTextIsBoundedWhileItIsRead) {
  using Json = nlohmann::ordered_json;
  struct Case {
    std::string path;  // where the array sits, as the refusal names it
    std::size_t bound;
    Json element;
  };
  // The smallest elements that fit: an empty object where an array holds records, 0 where it holds
  // numbers. An array exactly at its bound must still read with them.
  const Json record = Json::object(), number = 0;
  const Case cases[] = {
      {"levels_models", DataChecks::kMaxLevels, record},
      {"city_models", DataChecks::kMaxCities, record},
      {"resources_models", DataChecks::kMaxItemKinds, record},
      {"boosters_models", DataChecks::kMaxItemKinds, record},
      {"haven_models", DataChecks::kMaxKinds, record},
      {"cats_models", DataChecks::kMaxKinds, record},
      {"unknown_models", DataChecks::kMaxLevels, record},  // a newer backend's array
      {"city_models[0].levels_ids", CatsConfig::Map::LEVELS_COUNT_IN_CITY, number},
      {"levels_models[1].base_cats_spheres_models", DataChecks::kMaxCatsPerLevel, record},
      {"levels_models[1].base_ropes_models", DataChecks::kMaxRopesPerLevel, record},
      {"levels_models[1].time_limit_config", DataChecks::kMaxStarThresholds, number},
      {"levels_models[1].prizes_models", DataChecks::kMaxListEntries, record},
      {"levels_models[1].drop_boosters", DataChecks::kMaxListEntries, record},
      {"levels_models[1].base_cats_spheres_models[0].position", 2, number},
      {"levels_models[1].base_ropes_models[0].from_to", 2, number},
      {"haven_models[0].prize_models", DataChecks::kMaxListEntries, record},
      {"cats_models[0].cat_requirements_models", DataChecks::kMaxListEntries, record},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    for (std::size_t count : {c.bound, c.bound + 1}) {
      Json config = kp_test::PlayableConfig(5);
      // One empty record each, so that the paths through haven_models[0] and cats_models[0] have
      // an element to step into.
      config["haven_models"] = Json::array({Json::object()});
      config["cats_models"] = Json::array({Json::object()});
      // Walk the path: "key", "key[i]", separated by dots.
      Json* array = &config;
      std::size_t at = 0;
      while (at < c.path.size()) {
        // After the last dot find gives npos, which min turns into the end of the path.
        const std::size_t end = std::min(c.path.find('.', at), c.path.size());
        const std::string step = c.path.substr(at, end - at);
        const std::size_t open = step.find('[');
        // Without a bracket `open` is npos and substr takes the whole step. The non-const
        // operator[] adds a missing key as null, which is how unknown_models and the lists inside
        // the empty records come into being.
        array = &(*array)[step.substr(0, open)];
        if (open != std::string::npos) array = &(*array)[std::stoul(step.substr(open + 1))];
        // Skips the dot. After the last step this is one past the path's length, which ends the
        // loop.
        at = end + 1;
      }
      *array = Json::array();
      for (std::size_t i = 0; i < count; ++i) array->push_back(c.element);
      auto read = JsonMapper::Read<ConfigDataModel>(config.dump(), DataChecks::ConfigReadLimits());
      if (count == c.bound) {
        EXPECT_TRUE(read) << read.error().message;
      } else {
        ASSERT_FALSE(read);
        // The text is well-formed JSON, so the refusal is a BadValue and not InvalidJson.
        EXPECT_EQ(read.error().kind, ReadError::Kind::BadValue);
        EXPECT_EQ(read.error().message, c.path + ": more than " + std::to_string(c.bound) + " entries");
      }
    }
  }
}

// A text past a bound is refused where the parser meets the excess: what
// follows is never read (here it is not even JSON), and nothing is built.
TEST(DataChecks, AConfigurationTextIsRefusedAtTheFirstValuePastABound) {
  std::string levels;
  // The <= makes one element too many: 1001 for a limit of 1000.
  for (int i = 0; i <= DataChecks::kMaxLevels; ++i) levels += "{},";
  const std::string text = R"({"config_version":9,"levels_models":[)" + levels + "this is where it stops";
  auto bounded = JsonMapper::Read<ConfigDataModel>(text, DataChecks::ConfigReadLimits());
  ASSERT_FALSE(bounded);
  EXPECT_EQ(bounded.error().message, "levels_models: more than 1000 entries");
  // Without limits the same text is read on to the words after the last comma and fails there as
  // invalid JSON. The two results together show that the bounded read stopped earlier.
  EXPECT_EQ(JsonMapper::Read<ConfigDataModel>(text).error().kind, ReadError::Kind::InvalidJson);

  // Every array within its bound, and still too much together: 1000 levels of 120 ropes.
  std::string ropes, dense = R"({"levels_models":[)";
  // The numbers alone come to 1000 x 120 x 2 = 240000, still under 250000, so this case is refused
  // only if more than the plain numbers counts as a value.
  for (int i = 0; i < DataChecks::kMaxRopesPerLevel; ++i) ropes += R"({"from_to":[0,1]},)";
  // Drops the last comma so that each rope list is valid JSON. The comma after the last level
  // stays, as the refusal comes before the text ends.
  ropes.pop_back();
  for (int i = 0; i < DataChecks::kMaxLevels; ++i) dense += R"({"base_ropes_models":[)" + ropes + "]},";
  std::string deep, deepPath, members;
  for (int i = 0; i < 40; ++i) deep += R"({"a":)";
  // The refusal names the deepest object still allowed. With the top level as the first object,
  // the path "a" is the second and a path of 31 keys is the 32nd; its member would open the 33rd.
  for (int i = 0; i < 31; ++i) deepPath += i ? ".a" : "a";
  // k0 to k64 are 65 members, one over the 64 allowed.
  for (int i = 0; i <= 64; ++i) members += "\"k" + std::to_string(i) + "\":0,";
  struct Case {
    const char* name;
    std::string text;
    std::string refusal;
  };
  const Case cases[] = {
      {"values", dense, "more than 250000 values"},
      {"nesting", deep, deepPath + ": nested deeper than 32"},
      {"members", "{" + members, "top level: more than 64 members"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = JsonMapper::Read<ConfigDataModel>(c.text, DataChecks::ConfigReadLimits());
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message, c.refusal);
  }

  // The shipped configuration is well within every bound.
  const std::string shipped =
      kp_test::ReadAll(std::filesystem::path(engine::AssetsRoot()) / "Resources/DataDefaults/config_data.txt");
  auto read = JsonMapper::Read<ConfigDataModel>(shipped, DataChecks::ConfigReadLimits());
  // The condition is needed because a read that succeeded with a null record has no error to ask
  // for.
  EXPECT_TRUE(read && read.value()) << (read ? "" : read.error().message);
}

TEST(DataChecks, TheProgressMustPointAtLevelsAndCitiesTheConfigurationHas) {
  const ConfigDataModel config = Playable(40);  // cities 1 and 2
  struct Case {
    int maxLevel, activeLevel, activeCity, openedCity;
    bool fits;
  };
  // The configuration has levels 1 to 40. max_level may be 41, one past the last, once every level
  // is done, but active_level has to stay within 1 to 40. active_city_id has to be 1 or 2, while
  // opened_city may also be 0.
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
      // BoundProgress changes p in place and returns true for it; what it leaves has to pass the
      // same check that refused it.
      EXPECT_TRUE(DataChecks::BoundProgress(config, p));
      EXPECT_EQ(DataChecks::FindProgressFault(config, p), "");
    }
  }
}

TEST(DataChecks, LevelRecordsAreBoundedToThreeStarsAndOneCat) {
  UserCoreProgressModel p;
  for (auto [stars, gotCat] : {std::pair{3, 1}, {7, 5}, {-2, -1}, {INT_MAX, INT_MIN}})
    p.level_progress.push_back(std::make_shared<LevelProgressModel>(LevelProgressModel{1, stars, gotCat}));
  EXPECT_TRUE(DataChecks::BoundLevelRecords(p));
  std::vector<std::pair<int, int>> bounded;
  for (const auto& l : p.level_progress) bounded.emplace_back(l->stars, l->got_cat);
  // Stars are held to 0 to 3 and got_cat to 0 to 1, with the records kept in order: {7, 5} becomes
  // {3, 1} and {INT_MAX, INT_MIN} becomes {3, 0}.
  EXPECT_EQ(bounded, (std::vector<std::pair<int, int>>{{3, 1}, {3, 1}, {0, 0}, {3, 0}}));
  // A second pass finds nothing left to change, and the return value says so.
  EXPECT_FALSE(DataChecks::BoundLevelRecords(p));
}

}  // namespace
