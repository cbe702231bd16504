/*
 * Runs the game headless against a scripted backend and checks which configuration ends up in the
 * config stores and in the device file. Storage components read the device files at start, a
 * backend component then sends the configuration request, and the tests wait for the
 * loading-finished signal before they look at stores, files, analytics events or log lines.
 * Answers have to be scripted before the request goes out, and restarting storage is how a test
 * gives the shared stores new starting content. A second fixture has no backend and looks only at
 * what start-up makes of the device files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../backend/backend_fixture.h"
#include "engine/core/log.h"
#include "support/log_lines.h"
#include "game/app/ConfigRefresh.h"
#include "game/app/GameSession.h"
#include "game/common/GameEventsManager.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorker.h"
#include "game/backend/BackendWorkerEventManager.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"

namespace {

using kp_test::Answer;
using Json = nlohmann::ordered_json;

// A playable configuration of `levels` levels (1 to N, in cities of up to 30)
// with one of each other kind.
Json Config(int version, int levels) {
  // The helper takes the level count first and the version second, the reverse of this function:
  // Config(3, 8) is version 3 with levels 1 to 8.
  Json config = kp_test::PlayableConfig(levels, version);
  config["resources_models"] = {{{"id", 1}}};
  config["boosters_models"] = {{{"id", 1}}, {{"id", 2}}};
  config["haven_models"] = {{{"level", 1}}};
  config["cats_models"] = {{{"cat_id", 1}}};
  return config;
}

std::size_t StoredLevels() { return ConfigLevelsContainer::Instance().GetModels().size(); }

std::size_t LevelsIn(const std::string& text) {
  auto read = JsonMapper::Read<ConfigDataModel>(text);
  return read && read.value() ? read.value()->levels_models.size() : 0;
}

// The active level trails the highest one by one but stays at 1 or above: Progress(7) writes
// max_level 7 and active_level 6, Progress(1) writes 1 for both.
std::string Progress(int maxLevel) {
  return R"({"level_progress":[],"max_level":)" + std::to_string(maxLevel) + R"(,"active_level":)" +
         std::to_string(maxLevel > 1 ? maxLevel - 1 : 1) + R"(,"free_stars":0,"active_city_id":1,"opened_city":1})";
}

// A new start of device storage on the files as they are (the old one, if
// any, goes first), run for one frame.
void RestartStorage(engine::HeadlessRunner& runner, engine::GameObject*& storage) {
  // The pointer comes in by reference, so the object made here is the one the next call destroys.
  if (storage) runner.scene().DestroyImmediate(storage);
  storage = &runner.scene().CreateObject("Storage");
  storage->AddComponent<GameSession>();
  storage->AddComponent<CurDeviceWorker>();
  runner.Step();
}

// Members are built in this order and destroyed in reverse. The folders need the backend's address
// and the runner needs the folders' options, so reordering them breaks the set-up.
struct Loading : ::testing::Test {
  kp_test::Backend backend;
  kp_test::GameFolders folders{backend.base()};
  engine::HeadlessRunner runner{folders.Options(true)};
  engine::GameObject* storage = nullptr;
  // Raises of the loading-finished signal since the fixture was built, failed attempts included.
  int finished = 0;

  // The event is static and outlives the fixture, so the destructor has to take this subscription
  // back; otherwise a later raise would call into a destroyed object.
  Loading() { GameEventsManager::OnGameDataLoadingFinished.Subscribe(this, &Loading::Finished); }
  ~Loading() override { GameEventsManager::OnGameDataLoadingFinished.Unsubscribe(this, &Loading::Finished); }
  void Finished() { ++finished; }

  // Device storage first, then the backend front, whose start sets off a refresh.
  void StartGame(std::vector<Answer> answers) {
    backend.Script("/v1/config", std::move(answers));
    storage = &runner.scene().CreateObject("Storage");
    storage->AddComponent<GameSession>();
    storage->AddComponent<CurDeviceWorker>();
    runner.scene().CreateObject("Backend").AddComponent<BackendRequests>();
    runner.Step();
  }
  // `count` is a running total, not a number of further signals: after two failures,
  // WaitFinished(3) waits for one more. False means the total was not reached in 30 s.
  bool WaitFinished(int count) {
    const bool done = kp_test::Pump(runner, [&] { return finished >= count; }, 30);
    CurDeviceWorker::WaitForSaves();  // the configuration file is written by the save writer
    return done;
  }
  // One more refresh, answered with `answer`.
  void Refresh(const Answer& answer) {
    // Cleared first so that the check at the end shows this refresh set it, not an earlier one.
    ConfigRefresh::backendDataLoaded = false;
    backend.Script("/v1/config", {answer});
    const int before = finished;
    BackendWorkerEventManager::OnBackendAnswerLoadGame.Raise("");
    ASSERT_TRUE(WaitFinished(before + 1));
    // The wait is content with more signals than asked for; this pins the number to one, so an
    // answer that led to a second attempt would fail here.
    EXPECT_EQ(finished, before + 1);
    EXPECT_TRUE(ConfigRefresh::backendDataLoaded);
  }
  std::vector<std::string> TakeEvents() {
    // Copied out before the clear, so each call returns only the events since the previous one.
    // The cast is unchecked and relies on the runner having recording analytics.
    auto out = kp_test::AnalyticsLog(runner.runtime().services());
    static_cast<engine::RecordingAnalytics&>(*runner.runtime().services().analytics).events.clear();
    return out;
  }
};

TEST_F(Loading, ANewerAnswerIsAppliedAndTheStoresAreSavedEitherWay) {
  StartGame({{200, ""}});
  ASSERT_TRUE(WaitFinished(1));
  const std::string savedCopy = Config(0, 6).dump(2);  // saved earlier: 6 levels against the shipped 5

  struct Case {
    const char* name;
    std::string deviceFile;  // at start-up
    std::size_t levelsAtStart;
    int answerVersion;
    bool applied;
  };
  // A readable device copy sets the version to beat, here 0: version 3 replaces its 6 levels with
  // 7, versions 0 and -1 leave them. Without a readable copy the shipped 5 levels give way to
  // versions 0 and -4 alike.
  const Case cases[] = {
      {"saved copy, newer answer", savedCopy, 6, 3, true},
      {"saved copy, answer of version 0", savedCopy, 6, 0, false},
      {"saved copy, older answer", savedCopy, 6, -1, false},
      {"never saved", "", 5, 0, true},
      {"never saved, older answer", "", 5, -4, true},
      {"unreadable device file", "{oops", 5, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    folders.Write("config_data", c.deviceFile);
    RestartStorage(runner, storage);
    ASSERT_EQ(StoredLevels(), c.levelsAtStart);
    Refresh({200, Config(c.answerVersion, 7).dump()});
    const std::size_t expected = c.applied ? 7 : c.levelsAtStart;
    EXPECT_EQ(StoredLevels(), expected);
    // The device file now holds what the stores hold, at version 0 ...
    const std::string file = folders.Read("config_data");
    EXPECT_EQ(LevelsIn(file), expected);
    // Version 3 in the answer still becomes 0 in the file, so after the next start a version above
    // 0 is enough to replace it.
    EXPECT_EQ(Json::parse(file)["config_version"], 0);
    // ... which the next answer of version 0 does not replace.
    Refresh({200, Config(0, 8).dump()});
    EXPECT_EQ(StoredLevels(), expected);
  }
  // Read once after the loop, so the count covers the six cases together: the unreadable file is
  // reported, a missing copy or an older answer is not.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{R"(errors {"damaged_device_file_config_data":1})"});

  // The device copy is read once, at start-up: one replaced later is not read again.
  folders.Write("config_data", savedCopy);
  RestartStorage(runner, storage);
  // The swapped file says version 5. Against the 0 read at start-up, answer 4 wins and brings 7
  // levels; if the file were read again, 5 would beat 4 and the answer would be refused.
  folders.Write("config_data", Config(5, 9).dump());
  Refresh({200, Config(4, 7).dump()});
  EXPECT_EQ(StoredLevels(), 7u) << "compared with the version read at start-up, 0";
}

TEST_F(Loading, AnswersThatCannotBeUsedAreNeitherAppliedNorWritten) {
  StartGame({{200, ""}});
  ASSERT_TRUE(WaitFinished(1));
  TakeEvents();
  // The player has opened level 7 of a configuration of 6.
  folders.Write("config_data", Config(0, 6).dump());
  // Max level 7 with 6 levels means the last level is done. It also sets the smallest
  // configuration that fits this player, 6 levels, since the max level may be at most one past the
  // last.
  folders.Write("core_data", Progress(7));
  RestartStorage(runner, storage);
  const std::string deviceCopy = folders.Read("config_data");

  // Starts from a playable configuration of version 3, newer than the device's 0, so the one edit
  // is the sole reason left for a refusal.
  auto broken = [](const std::function<void(Json&)>& edit) {
    Json j = Config(3, 8);
    edit(j);
    return j.dump();
  };
  struct Case {
    const char* name;
    std::string answer;
    bool reported;  // sends ("errors", "invalid_json_from_backend")
  };
  // Indexes count from 0 while level ids count from 1, so levels_models[6] is level 7, and a city
  // playing level 9 names one past the 8 there are. Only the empty answer is refused without a
  // report.
  const Case cases[] = {
      {"empty answer", "", false},
      {"not JSON", R"({"config_version": 3, "levels_models": [)", true},
      {"number out of range", R"({"config_version": 99999999999})", true},
      {"a value of the wrong type", R"({"city_models": {"id": 1}})", true},
      {"every array empty", Json{{"config_version", 3}, {"resources_models", Json::array()},
                                 {"boosters_models", Json::array()}, {"city_models", Json::array()},
                                 {"haven_models", Json::array()}, {"cats_models", Json::array()},
                                 {"levels_models", Json::array()}}.dump(),
       true},
      {"one level", Config(3, 1).dump(), true},
      {"fewer levels than the player reached", Config(3, 5).dump(), true},
      {"more levels than a configuration may hold", Config(3, 1001).dump(), true},
      {"a level without cats", broken([](Json& j) { j["levels_models"][6]["base_cats_spheres_models"] = Json::array(); }),
       true},
      {"a level without ropes", broken([](Json& j) { j["levels_models"][2]["base_ropes_models"] = Json::array(); }), true},
      {"a round of no time", broken([](Json& j) { j["levels_models"][1]["time_capacity"] = 0; }), true},
      {"rope joins a cat to itself",
       broken([](Json& j) { j["levels_models"][1]["base_ropes_models"][0]["from_to"] = {1, 1}; }), true},
      {"rope names a missing cat",
       broken([](Json& j) { j["levels_models"][0]["base_ropes_models"][0]["from_to"] = {0, 2}; }), true},
      {"cat position of one number",
       broken([](Json& j) { j["levels_models"][0]["base_cats_spheres_models"][1]["position"] = {4}; }), true},
      {"city plays a level that does not exist", broken([](Json& j) { j["city_models"][0]["levels_ids"][7] = 9; }),
       true},
      {"level id 0", broken([](Json& j) { j["levels_models"][1]["id"] = 0; }), true},
      {"negative booster id", broken([](Json& j) { j["boosters_models"][0]["id"] = -1; }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Storage is not restarted between cases: a refusal leaves stores and file as they were, so
    // the next case begins from the same 6 levels.
    Refresh({200, c.answer});
    EXPECT_EQ(StoredLevels(), 6u);
    EXPECT_EQ(folders.Read("config_data"), deviceCopy);
    EXPECT_EQ(TakeEvents(), c.reported ? std::vector<std::string>{R"(errors {"invalid_json_from_backend":1})"}
                                       : std::vector<std::string>{});
  }
  // The player's level 7 is the one past the last of 6: every level done. That fits.
  Refresh({200, Config(3, 6).dump()});
  // Six levels are in the stores either way, so the empty event list is what shows that this
  // answer passed the checks.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
  EXPECT_EQ(Json::parse(folders.Read("config_data"))["config_version"], 0);
}

TEST_F(Loading, EachFailedAttemptAndTheFinalAnswerRaiseLoadingFinished) {
  StartGame({{500, "down"}, {503, ""}, {200, Config(1, 7).dump()}});
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_FALSE(ConfigRefresh::backendDataLoaded);
  EXPECT_EQ(folders.Read("config_data"), "");

  ASSERT_TRUE(WaitFinished(3));
  EXPECT_TRUE(ConfigRefresh::backendDataLoaded);
  EXPECT_EQ(StoredLevels(), 7u);
  EXPECT_EQ(LevelsIn(folders.Read("config_data")), 7u);

  // The refresh ends with its first success.
  kp_test::Pump(runner, [] { return false; }, 5);
  // The pump above has a condition that is never met, so it runs its full 5 s; a fourth attempt in
  // that time would raise these counts.
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(backend.Requests().size(), 3u);
}

// The shipped scene holds both backend components, and each raises the start
// signal: one start still makes one request, one parse and one write.
TEST_F(Loading, OneStartMakesOneRequestAndOneWriteHoweverManyComponentsRaiseTheSignal) {
  int writes = 0;
  // Subscribed before the first step so that no write is missed. The lambda refers to a local, so
  // the subscription has to end before the test does.
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Subscribe(&writes, &writes, [&writes] { ++writes; });
  backend.Script("/v1/config", {{200, Config(1, 7).dump()}});
  storage = &runner.scene().CreateObject("Storage");
  storage->AddComponent<GameSession>();
  storage->AddComponent<CurDeviceWorker>();
  auto& fronts = runner.scene().CreateObject("Backend");
  fronts.AddComponent<BackendRequests>();
  fronts.AddComponent<BackendWorker>();
  runner.Step();
  ASSERT_TRUE(WaitFinished(1));
  kp_test::Pump(runner, [] { return false; }, 5);
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Unsubscribe(&writes, &writes);
  EXPECT_EQ(backend.Requests().size(), 1u);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(LevelsIn(folders.Read("config_data")), 7u);

  // Once it is over, a new signal is a new refresh.
  Refresh({200, Config(2, 8).dump()});
  EXPECT_EQ(backend.Requests().size(), 2u);
  EXPECT_EQ(StoredLevels(), 8u);
}

TEST_F(Loading, WithoutABackendTheFirstFailureIsAWarningAndTheRepeatsOneLineAMinute) {
  kp_test::LogLines log(
      [](const std::string& m, engine::LogType) { return m.find("configuration request") != std::string::npos; });
  StartGame({{503, ""}});
  kp_test::Pump(runner, [] { return false; }, 125);

  // Attempts at 0 and 2 s, then waits of 2-4, 4-8, 8-16, 16-32 and 30-60 s:
  // 7 to 9 attempts in 125 s, where a steady 2 s would make 63.
  EXPECT_GE(backend.Requests().size(), 7u);
  // With the shortest waits the attempts fall at 0, 2, 4, 8, 16, 32, 62, 92 and 122 s, which makes
  // 9; with the longest, at 0, 2, 6, 14, 30, 62 and 122 s, which makes 7.
  EXPECT_LE(backend.Requests().size(), 9u);
  EXPECT_EQ(finished, static_cast<int>(backend.Requests().size()));
  // ASSERTs, because the lines are indexed below. One warning at the start plus summaries at least
  // 60 s apart leaves room for one or two summaries in 125 s.
  ASSERT_GE(log.lines.size(), 2u);
  ASSERT_LE(log.lines.size(), 3u);
  EXPECT_EQ(log.types[0], engine::LogType::Warning);
  EXPECT_EQ(log.lines[0],
            "The configuration request failed: HTTP/1.1 503 Service Unavailable (retrying in 2 s, then less and "
            "less often, up to once every 60 s)");
  // A summary at the first failure 60 s or more after the last line.
  for (std::size_t i = 1; i < log.lines.size(); ++i) {
    EXPECT_EQ(log.types[i], engine::LogType::Log);
    EXPECT_EQ(log.lines[i].rfind("The configuration request still fails: ", 0), 0u) << log.lines[i];
    EXPECT_NE(log.lines[i].find("more failed attempts in the last minute, the last: HTTP/1.1 503 Service Unavailable"),
              std::string::npos)
        << log.lines[i];
  }
}

// The configuration the game starts with, from what the device holds.
struct StartUpConfig : ::testing::Test {
  kp_test::GameFolders folders;
  engine::HeadlessRunner runner{folders.Options()};
  engine::GameObject* storage = nullptr;

  // The shipped default gets 10 levels, so a count of 10 means the default was used and 6 means
  // the device copy. It has to be written before storage starts.
  StartUpConfig() { folders.SetDefault("config_data", Config(1, 10).dump()); }
};

TEST_F(StartUpConfig, ADeviceCopyThatCannotBePlayedIsSetAsideForTheShippedDefault) {
  auto noCats = Config(0, 6);
  noCats["levels_models"][3]["base_cats_spheres_models"] = Json::array();
  struct Case {
    const char* name;
    std::string device;
    int maxLevel;
    std::size_t levels;   // the configuration used
    bool setAside;
    int maxLevelAfter;    // the progress the game goes on with
  };
  // A copy fits while the player's max level is at most one above its level count: with 6 levels,
  // 7 passes and 8 moves to the default's 10. At 40 the default would not fit either (11 at most),
  // so the device copy stays and progress is lowered to 6 + 1 = 7.
  const Case cases[] = {
      {"a playable copy", Config(0, 6).dump(), 4, 6, false, 4},
      {"one level", Config(0, 1).dump(), 1, 10, true, 1},
      {"a level without cats", noCats.dump(), 2, 10, true, 2},
      {"every array empty", R"({"config_version":0,"levels_models":[],"city_models":[]})", 1, 10, true, 1},
      {"fewer levels than the player reached", Config(0, 6).dump(), 8, 10, true, 8},
      {"the player's last level done", Config(0, 6).dump(), 7, 6, false, 7},
      {"the player past every copy", Config(0, 6).dump(), 40, 6, false, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A set-aside file from the case before would otherwise pass for one made by this case.
    // Removing a file that is not there is no error.
    std::filesystem::remove(folders.File("config_data", ".txt.bad"));
    folders.Write("config_data", c.device);
    folders.Write("core_data", Progress(c.maxLevel));
    RestartStorage(runner, storage);
    EXPECT_EQ(StoredLevels(), c.levels);
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), c.maxLevelAfter);
    EXPECT_EQ(folders.Exists("config_data", ".txt.bad"), c.setAside);
    if (c.setAside) {
      EXPECT_EQ(kp_test::ReadAll(folders.File("config_data", ".txt.bad")), c.device);
    }
    EXPECT_EQ(folders.Read("config_data"), c.setAside ? "" : c.device);
  }
}

// Counts in the player's files are read as never below zero: a free star total
// of INT_MIN would keep every city gate shut for good.
TEST_F(StartUpConfig, CountsBelowZeroInThePlayersFilesAreReadAsZero) {
  folders.Write("user_data", R"({"is_policy_accepted":true,"haven_enter_count":-3})");
  // The three stars of level 1 are kept and the free total counts as 0, so the star count checked
  // below is 3 + 0 = 3.
  folders.Write("core_data", R"({"level_progress":[{"level_id":1,"stars":3,"got_cat":0}],"max_level":2,)"
                             R"("active_level":2,"free_stars":-2147483648})");
  folders.Write("cat_data", R"({"cats":[{"cat_id":1,"cat_uniq_id":4,"user_cat_satisfied_requirements_models":[)"
                            R"({"resource_id":1,"resource_count":-2147483648},{"resource_id":2,"resource_count":1}]}]})");
  // The shelter level has a different floor from the counts: -1 is read as 1, not 0.
  folders.Write("haven_data", R"({"level":-1,"cats_saved_on_level":-5,"add_slots":-2147483648})");
  folders.Write("resources_data", R"({"resources":[{"id":1,"count":-7},{"id":2,"count":5}]})");
  folders.Write("boosters_data", R"({"boosters":[{"id":1,"count":-2147483648}]})");
  RestartStorage(runner, storage);

  EXPECT_EQ(UserContainer::Instance().GetHavenEnterCount(), 0);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), 3);
  // Cats are looked up by cat_uniq_id, 4 here, not by cat_id 1. Resource 2 keeps its 1, so a
  // negative entry does not affect its neighbour.
  EXPECT_EQ(UserCatsContainer::Instance().GetCatRequirement(4, 1), 0);
  EXPECT_EQ(UserCatsContainer::Instance().GetCatRequirement(4, 2), 1);
  EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), 1);
  EXPECT_EQ(UserHavenContainer::Instance().GetModel()->cats_saved_on_level, 0);
  EXPECT_EQ(UserHavenContainer::Instance().GetAdditionalSlots(), 0);
  EXPECT_EQ(UserResourcesContainer::Instance().GetResourceCountById(1), 0);
  EXPECT_EQ(UserResourcesContainer::Instance().GetResourceCountById(2), 5);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(1), 0);
}

}  // namespace
