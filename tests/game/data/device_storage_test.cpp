#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../backend/backend_fixture.h"
#include "engine/object/type_info.h"
#include "game/backend/register.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"

namespace {

using kp_test::GameFolders;

// What OnDataLoaded handed over, in channel order.
struct LoadedTexts {
  std::vector<std::string> texts;
  LoadedTexts() { CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &LoadedTexts::On); }
  ~LoadedTexts() { CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &LoadedTexts::On); }
  LoadedTexts(const LoadedTexts&) = delete;
  LoadedTexts& operator=(const LoadedTexts&) = delete;
  void On(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
          const std::string& e, const std::string& f, const std::string& g) {
    texts = {a, b, c, d, e, f, g};
  }
};

struct DeviceStorage : ::testing::Test {
  GameFolders folders;
  engine::HeadlessRunner runner{folders.Options()};
  LoadedTexts loaded;
  engine::GameObject* startScreen = nullptr;
  CurDeviceWorker* worker = nullptr;

  void StartGame() {
    startScreen = &runner.scene().CreateObject("StartScreen");
    startScreen->SetActive(false);
    worker = runner.scene().CreateObject("DeviceStorage").AddComponent<CurDeviceWorker>();
    worker->startScreen = startScreen;
    runner.Step();
  }
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> out;
    for (const auto& [base, text] : kp_test::Defaults()) out.push_back(folders.Read(base));
    return out;
  }
};

const std::vector<std::string> kSevenEmpty(7, "");

TEST_F(DeviceStorage, FirstStartHandsOverTheShippedDefaultsAndWritesNothingUntilAPause) {
  StartGame();
  EXPECT_TRUE(startScreen->activeSelf());
  std::vector<std::string> defaults;
  for (const auto& [base, text] : kp_test::Defaults()) {
    defaults.push_back(text);
    EXPECT_TRUE(folders.Exists(base)) << base;
  }
  EXPECT_EQ(loaded.texts, defaults);
  EXPECT_EQ(AllFiles(), kSevenEmpty);
  // The provider filled the stores from them during the raise.
  EXPECT_TRUE(UserContainer::Instance().IsFirstRun());
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(2), 4);
  EXPECT_NE(ConfigLevelsContainer::Instance().GetLevelConfigById(2), nullptr);
  EXPECT_FALSE(LoadingDataProvider::backendDataLoaded);

  runner.Advance(2.0);
  EXPECT_EQ(AllFiles(), kSevenEmpty);
}

TEST_F(DeviceStorage, APauseWritesTheSixPlayerFilesAResumeNothingAndQuitWritesAgain) {
  StartGame();
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 2);

  runner.runtime().NotifyPause(false);
  EXPECT_EQ(AllFiles(), kSevenEmpty);

  runner.runtime().NotifyPause(true);
  EXPECT_EQ(AllFiles(), (std::vector<std::string>{
                            "",
                            R"({"device_id":"test-device","tutorial_completed":false,"is_first_run":false,)"
                            R"("is_comics_active":true,"is_policy_accepted":false,"resource_given":false,)"
                            R"("haven_enter_count":0,"sound_active":true})",
                            kp_test::kDefaultCore,
                            kp_test::kDefaultCats,
                            kp_test::kDefaultHaven,
                            kp_test::kDefaultResources,
                            R"({"boosters":[{"id":1,"count":5},{"id":2,"count":4}]})",
                        }));

  UserBoostersContainer::Instance().ChangeBoosterCountById(2, -4);
  runner.runtime().NotifyQuit();
  EXPECT_EQ(folders.Read("boosters_data"), R"({"boosters":[{"id":1,"count":5},{"id":2,"count":0}]})");
  EXPECT_EQ(folders.Read("config_data"), "");
}

TEST_F(DeviceStorage, TheConfigurationIsSavedFromTheStoresWithVersionZero) {
  StartGame();
  auto shipped = JsonMapper::Read<ConfigDataModel>(kp_test::kDefaultConfig);
  ASSERT_TRUE(shipped && shipped.value());
  ASSERT_EQ(shipped.value()->config_version, 1);

  CurDeviceWorkerEventManager::TriggerOnNeedToSaveConfig();
  auto saved = JsonMapper::Read<ConfigDataModel>(folders.Read("config_data"));
  ASSERT_TRUE(saved && saved.value());
  EXPECT_EQ(saved.value()->config_version, 0);
  saved.value()->config_version = 1;
  EXPECT_EQ(JsonMapper::Write(*saved.value()), JsonMapper::Write(*shipped.value()));
  for (const auto& base : kp_test::kPlayerFiles) EXPECT_EQ(folders.Read(base), "") << base;
}

TEST_F(DeviceStorage, AfterDeleteUserNothingIsSavedAndTheNextStartReadsTheDefaults) {
  StartGame();
  runner.runtime().NotifyPause(true);
  CurDeviceWorkerEventManager::TriggerOnNeedToSaveConfig();
  const std::string savedConfig = folders.Read("config_data");
  ASSERT_FALSE(savedConfig.empty());

  CurDeviceWorkerEventManager::TriggerOnNeedToDeleteUser();
  EXPECT_TRUE(worker->userHasDeleted);
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 7);
  runner.runtime().NotifyPause(true);
  runner.runtime().NotifyQuit();
  for (const auto& base : kp_test::kPlayerFiles) EXPECT_FALSE(folders.Exists(base)) << base;
  EXPECT_EQ(folders.Read("config_data"), savedConfig);

  // The next run, on a worker outside any scene.
  CurDeviceWorker next;
  next.StartUp();
  std::vector<std::string> expected{savedConfig};
  for (std::size_t i = 1; i < kp_test::Defaults().size(); ++i) expected.push_back(kp_test::Defaults()[i].second);
  EXPECT_EQ(loaded.texts, expected);
  for (const auto& base : kp_test::kPlayerFiles) EXPECT_EQ(folders.Read(base), "") << base;
  EXPECT_FALSE(next.userHasDeleted);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(1), 3);
}

TEST_F(DeviceStorage, AnUnreadableFileIsKeptAsBadAndReplacedByTheShippedDefault) {
  const std::string notJson = R"({"is_first_run": tru)";
  const std::string outOfRange = R"({"max_level": 99999999999})";
  const std::string noRecord = "  \n";
  folders.Write("user_data", notJson);
  folders.Write("core_data", outOfRange);
  folders.Write("haven_data", noRecord);
  folders.Write("boosters_data", R"({"boosters":[{"id":1,"count":9}]})");
  folders.SetDefault("haven_data", "[1,2]");  // the shipped default is damaged too

  StartGame();
  // Defaults took the damaged files' places; the boosters file was used as it is.
  EXPECT_TRUE(UserContainer::Instance().IsFirstRun());
  EXPECT_TRUE(UserContainer::Instance().IsComicsActive());
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 1);
  EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), 1);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(1), 9);

  // Each damaged file is copied beside itself and left in place.
  for (const auto& [base, text] : {std::pair<std::string, std::string>{"user_data", notJson},
                                   {"core_data", outOfRange},
                                   {"haven_data", noRecord}}) {
    EXPECT_EQ(kp_test::ReadAll(folders.File(base, ".txt.bad")), text) << base;
    EXPECT_EQ(folders.Read(base), text) << base;
  }
  EXPECT_FALSE(folders.Exists("boosters_data", ".txt.bad"));
  EXPECT_EQ(kp_test::AnalyticsLog(runner.runtime().services()),
            (std::vector<std::string>{R"(errors {"damaged_device_file_user_data":1})",
                                      R"(errors {"damaged_device_file_core_data":1})",
                                      R"(errors {"damaged_device_file_haven_data":1})",
                                      R"(errors {"damaged_shipped_default_haven_data":1})"}));

  // The next save overwrites them with good records.
  runner.runtime().NotifyPause(true);
  for (const auto& base : {"user_data", "core_data", "haven_data"})
    EXPECT_TRUE(nlohmann::json::accept(folders.Read(base))) << base;
}

TEST_F(DeviceStorage, AWriteKilledMidwayLeavesEveryFileWhole) {
  StartGame();
  auto catsText = [](int count) {
    CatsModel model;
    for (int i = 1; i <= count; ++i) {
      auto c = std::make_shared<CatModel>();
      c->cat_uniq_id = i;
      model.cats.push_back(c);
    }
    return JsonMapper::Write(model);
  };
  UserCatsContainer::Instance().SetModels(JsonMapper::Read<CatsModel>(catsText(3000)).value()->cats);
  // Big enough that a write takes a while, so most kills land inside one.
  const std::string bigCats = catsText(60000);
  const std::string catsPath = CurDeviceWorker::GetFileFullPath("cat_data");
  runner.runtime().NotifyPause(true);
  CurDeviceWorkerEventManager::TriggerOnNeedToSaveConfig();

  for (int round = 0; round < 6; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) {
        worker->PrepareDataToSave();
        worker->SaveConfigToDevice();
        CurDeviceWorker::WriteOnDevice(catsPath, bigCats);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 3 * round));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);

    SCOPED_TRACE("round " + std::to_string(round));
    for (const auto& [base, text] : kp_test::Defaults())
      EXPECT_TRUE(nlohmann::json::accept(folders.Read(base))) << base;
    auto savedCats = JsonMapper::Read<CatsModel>(folders.Read("cat_data"));
    ASSERT_TRUE(savedCats && savedCats.value());
    const std::size_t count = savedCats.value()->cats.size();
    EXPECT_TRUE(count == 3000 || count == 60000) << count;
  }
}

TEST(DeviceStoragePaths, OnlyTheSevenDataFilesCanBeReachedOrWritten) {
  GameFolders folders;
  engine::ServicesScope services(folders.Options().services);
  EXPECT_EQ(CurDeviceWorker::GetFileFullPath("user_data"), folders.File("user_data").string());
  for (const std::string name : {"../settings", "user_data/../../x", "", "unknown"})
    EXPECT_EQ(CurDeviceWorker::GetFileFullPath(name), "") << name;
  EXPECT_FALSE(CurDeviceWorker::WriteOnDevice(folders.dataFolder() + "DeviceData/other.txt", "{}"));
  EXPECT_FALSE(CurDeviceWorker::WriteOnDevice(folders.dataFolder() + "user_data.txt", "{}"));
  EXPECT_TRUE(CurDeviceWorker::WriteOnDevice(folders.File("user_data").string(), "{}"));
  EXPECT_EQ(folders.Read("user_data"), "{}");
  EXPECT_FALSE(folders.Exists("user_data", ".txt.tmp"));
}

TEST(StorageTypes, TheComponentsAreRegisteredForSceneFiles) {
  RegisterBackendAndStorageTypes();
  const engine::TypeInfo* storage = engine::TypeRegistry::Find("CurDeviceWorker");
  ASSERT_NE(storage, nullptr);
  EXPECT_NE(storage->FindField("startScreen"), nullptr);
  for (const char* name : {"BackendRequests", "BackendWorker", "PushTokenController"})
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
