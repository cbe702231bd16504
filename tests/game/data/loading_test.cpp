#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../backend/backend_fixture.h"
#include "game/app/GameEventsManager.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorkerEventManager.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"

namespace {

using kp_test::Answer;
using Json = nlohmann::ordered_json;

// A valid configuration whose one city plays the given levels.
Json Config(int version, std::vector<int> levels) {
  Json levelModels = Json::array();
  for (int id : levels)
    levelModels.push_back({{"id", id},
                           {"base_cats_spheres_models", {{{"position", {10, 20}}}, {{"position", {30, 40}}}}},
                           {"base_ropes_models", {{{"from_to", {0, 1}}}}}});
  return {{"config_version", version},
          {"resources_models", {{{"id", 1}}}},
          {"boosters_models", {{{"id", 1}}, {{"id", 2}}}},
          {"city_models", {{{"id", 1}, {"levels_ids", levels}}}},
          {"haven_models", {{{"level", 1}}}},
          {"cats_models", {{{"cat_id", 1}}}},
          {"levels_models", levelModels}};
}

std::vector<int> StoredLevels() {
  std::vector<int> ids;
  for (const auto& l : ConfigLevelsContainer::Instance().GetModels()) ids.push_back(l->id);
  return ids;
}

std::vector<int> LevelsIn(const std::string& text) {
  auto read = JsonMapper::Read<ConfigDataModel>(text);
  std::vector<int> ids;
  if (read && read.value())
    for (const auto& l : read.value()->levels_models) ids.push_back(l->id);
  return ids;
}

struct Loading : ::testing::Test {
  kp_test::Backend backend;
  kp_test::GameFolders folders{backend.base()};
  engine::HeadlessRunner runner{folders.Options(true)};
  int finished = 0;

  Loading() { GameEventsManager::OnGameDataLoadingFinished.Subscribe(this, &Loading::Finished); }
  ~Loading() override { GameEventsManager::OnGameDataLoadingFinished.Unsubscribe(this, &Loading::Finished); }
  void Finished() { ++finished; }

  // Device storage first, then the backend front, whose start sets off a refresh.
  void StartGame(std::vector<Answer> answers) {
    backend.Script("/v1/config", std::move(answers));
    auto& services = runner.scene().CreateObject("Services");
    services.AddComponent<CurDeviceWorker>();
    services.AddComponent<BackendRequests>();
    runner.Step();
  }
  bool WaitFinished(int count) {
    return kp_test::Pump(runner, [&] { return finished >= count; }, 30);
  }
  // One more refresh, answered with `answer`, from a device file holding `deviceFile`.
  void Refresh(const std::string& deviceFile, const Answer& answer) {
    LoadingDataProvider::SetConfig(*JsonMapper::Read<ConfigDataModel>(Config(2, {1, 2}).dump()).value());
    folders.Write("config_data", deviceFile);
    LoadingDataProvider::backendDataLoaded = false;
    backend.Script("/v1/config", {answer});
    const int before = finished;
    BackendWorkerEventManager::TriggerOnBackendAnswerLoadGame("");
    ASSERT_TRUE(WaitFinished(before + 1));
    EXPECT_EQ(finished, before + 1);
    EXPECT_TRUE(LoadingDataProvider::backendDataLoaded);
  }
  std::vector<std::string> TakeEvents() {
    auto out = kp_test::AnalyticsLog(runner.runtime().services());
    static_cast<engine::RecordingAnalytics&>(*runner.runtime().services().analytics).events.clear();
    return out;
  }
};

TEST_F(Loading, ANewerAnswerIsAppliedAndTheStoresAreSavedEitherWay) {
  StartGame({{200, ""}});
  ASSERT_TRUE(WaitFinished(1));
  const std::string savedCopy = Config(0, {5}).dump(2);  // saved earlier; holds other levels than the stores

  struct Case {
    const char* name;
    std::string deviceFile;
    int answerVersion;
    bool applied;
  };
  const Case cases[] = {
      {"saved copy, newer answer", savedCopy, 3, true},
      {"saved copy, answer of version 0", savedCopy, 0, false},
      {"saved copy, older answer", savedCopy, -1, false},
      {"never saved", "", 0, true},
      {"never saved, older answer", "", -4, true},
      {"unreadable device file", "{oops", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refresh(c.deviceFile, {200, Config(c.answerVersion, {77}).dump()});
    const std::vector<int> expected = c.applied ? std::vector<int>{77} : std::vector<int>{1, 2};
    EXPECT_EQ(StoredLevels(), expected);
    // The device file now holds what the stores hold, at version 0.
    const std::string file = folders.Read("config_data");
    EXPECT_EQ(LevelsIn(file), expected);
    EXPECT_EQ(Json::parse(file)["config_version"], 0);
  }
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{});
}

TEST_F(Loading, AnswersThatCannotBeUsedAreNeitherAppliedNorWritten) {
  StartGame({{200, ""}});
  ASSERT_TRUE(WaitFinished(1));
  TakeEvents();

  auto broken = [](const std::function<void(Json&)>& edit) {
    Json j = Config(3, {77, 78});
    edit(j);
    return j.dump();
  };
  struct Case {
    const char* name;
    std::string answer;
    bool reported;  // sends ("errors", "invalid_json_from_backend")
  };
  const Case cases[] = {
      {"empty answer", "", false},
      {"not JSON", R"({"config_version": 3, "levels_models": [)", true},
      {"number out of range", R"({"config_version": 99999999999})", true},
      {"a value of the wrong type", R"({"city_models": {"id": 1}})", true},
      {"rope joins a cat to itself",
       broken([](Json& j) { j["levels_models"][1]["base_ropes_models"][0]["from_to"] = {1, 1}; }), true},
      {"rope names a missing cat",
       broken([](Json& j) { j["levels_models"][0]["base_ropes_models"][0]["from_to"] = {0, 2}; }), true},
      {"rope names one cat", broken([](Json& j) { j["levels_models"][0]["base_ropes_models"][0]["from_to"] = {0}; }),
       true},
      {"cat position of one number",
       broken([](Json& j) { j["levels_models"][0]["base_cats_spheres_models"][1]["position"] = {4}; }), true},
      {"city plays a level that does not exist", broken([](Json& j) { j["city_models"][0]["levels_ids"] = {77, 79}; }),
       true},
      {"city without levels", broken([](Json& j) { j["city_models"][0]["levels_ids"] = Json::array(); }), true},
      {"level id 0", broken([](Json& j) { j["levels_models"][1]["id"] = 0; }), true},
      {"negative booster id", broken([](Json& j) { j["boosters_models"][0]["id"] = -1; }), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Refresh("", {200, c.answer});
    EXPECT_EQ(StoredLevels(), (std::vector<int>{1, 2}));
    EXPECT_EQ(folders.Read("config_data"), "");
    EXPECT_EQ(TakeEvents(), c.reported ? std::vector<std::string>{R"(errors {"invalid_json_from_backend":1})"}
                                       : std::vector<std::string>{});
  }
}

TEST_F(Loading, EachFailedAttemptAndTheFinalAnswerRaiseLoadingFinished) {
  StartGame({{500, "down"}, {503, ""}, {200, Config(1, {77}).dump()}});
  ASSERT_TRUE(WaitFinished(2));
  EXPECT_FALSE(LoadingDataProvider::backendDataLoaded);
  EXPECT_EQ(folders.Read("config_data"), "");

  ASSERT_TRUE(WaitFinished(3));
  EXPECT_TRUE(LoadingDataProvider::backendDataLoaded);
  EXPECT_EQ(StoredLevels(), std::vector<int>{77});
  EXPECT_EQ(LevelsIn(folders.Read("config_data")), std::vector<int>{77});

  // The refresh ends with its first success.
  kp_test::Pump(runner, [] { return false; }, 5);
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(backend.Requests().size(), 3u);
}

}  // namespace
