#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <climits>
#include <map>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "../backend/backend_fixture.h"
#include "engine/core/log.h"
#include "support/file_access.h"
#include "support/file_calls.h"
#include "support/log_lines.h"
#include "engine/object/type_info.h"
#include "game/app/ConfigRefresh.h"
#include "game/app/GameSession.h"
#include "game/backend/register.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/DeviceFiles.h"
#include "game/data/DeviceFilesWriter.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

namespace {

using kp_test::GameFolders;
using DeviceFiles::WriterMode;

// What OnDataLoaded handed over, in channel order.
struct LoadedTexts {
  std::vector<std::string> texts;
  // The channel keeps this object's address until the destructor unsubscribes it, so the object
  // must stay where it is for its whole life.
  LoadedTexts() { CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &LoadedTexts::On); }
  ~LoadedTexts() { CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &LoadedTexts::On); }
  // A copy would never have been subscribed, yet its destructor would still unsubscribe.
  LoadedTexts(const LoadedTexts&) = delete;
  LoadedTexts& operator=(const LoadedTexts&) = delete;
  void On(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
          const std::string& e, const std::string& f, const std::string& g) {
    // Replaced whole on each event, so after a second start-up the texts are those of the latest
    // one.
    texts = {a, b, c, d, e, f, g};
  }
};

// lstat does not follow links, so a symlink is reported as S_IFLNK and not as its target's type. 0
// means that there is no entry or that it cannot be examined.
mode_t TypeOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

struct DeviceStorage : ::testing::Test {
  GameFolders folders;
  engine::HeadlessRunner runner{folders.Options()};
  LoadedTexts loaded;
  kp_test::LogLines log{kp_test::WarningsAndErrors};
  engine::GameObject* startScreen = nullptr;
  CurDeviceWorker* worker = nullptr;

  void StartGame() {
    startScreen = &runner.scene().CreateObject("StartScreen");
    startScreen->SetActive(false);
    engine::GameObject& storage = runner.scene().CreateObject("DeviceStorage");
    storage.AddComponent<GameSession>();
    worker = storage.AddComponent<CurDeviceWorker>();
    worker->startScreen = startScreen;
    runner.Step();
  }
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> out;
    for (const auto& [base, text] : kp_test::Defaults()) out.push_back(folders.Read(base));
    return out;
  }
};

// The same, once with the writer thread and once writing inline at the end of the frame.
struct DeviceStorageModes : DeviceStorage, ::testing::WithParamInterface<WriterMode> {
  DeviceStorageModes() { CurDeviceWorker::SetSaveMode(GetParam()); }
};
std::string ModeName(const ::testing::TestParamInfo<WriterMode>& info) {
  return info.param == WriterMode::Thread ? "Thread" : "Inline";
}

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
  EXPECT_FALSE(ConfigRefresh::backendDataLoaded);

  runner.Advance(2.0);
  EXPECT_EQ(AllFiles(), kSevenEmpty);
}

TEST_F(DeviceStorage, APauseWritesTheSixPlayerFilesAResumeNothingAndQuitWritesAgain) {
  StartGame();
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 2);

  // The booster change is still unsaved here, since no frame has ended after it, so the empty
  // files show that a resume does not save.
  runner.runtime().NotifyPause(false);
  EXPECT_EQ(AllFiles(), kSevenEmpty);

  runner.runtime().NotifyPause(true);
  // Booster 1 goes from the default 3 to 5. IsFirstRun() is true after the same start in the test
  // above, yet the record is written with false, so the next start reads a returning player. The
  // first entry stays empty because a pause does not save the configuration.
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

  // 4 - 4 leaves a record with count 0; the booster is not dropped from the list. No frame is run
  // before the quit, so the quit itself must do the writing.
  UserBoostersContainer::Instance().ChangeBoosterCountById(2, -4);
  runner.runtime().NotifyQuit();
  EXPECT_EQ(folders.Read("boosters_data"), R"({"boosters":[{"id":1,"count":5},{"id":2,"count":0}]})");
  EXPECT_EQ(folders.Read("config_data"), "");
}

TEST_P(DeviceStorageModes, EachChangeIsSavedAtTheEndOfItsFrameAsOneSetOfTheChangedFiles) {
  StartGame();
  runner.runtime().NotifyPause(true);  // every file written once
  auto& progress = UserCoreProgressContainer::Instance();
  kp_test::FileCalls::Record();

  // A won level: its result and its cat, in one handler.
  progress.UpdateMaxLevel(false);
  progress.UpdateUserLevelProgress(1, 3, 1);
  UserCatsContainer::Instance().AddNewCatModel(std::make_shared<CatModel>());
  EXPECT_EQ(kp_test::FileCalls::Renamed(), std::vector<std::string>{}) << "saved before the frame ended";
  runner.Step();
  const int onTheFrame = kp_test::FileCalls::OnRecordingThread();
  CurDeviceWorker::WaitForSaves();
  EXPECT_EQ(kp_test::FileCalls::Renamed(), (std::vector<std::string>{"core_data.txt", "cat_data.txt"}));
  EXPECT_EQ(kp_test::FileCalls::Fsyncs(), 5) << "two files, the commit record and the folder twice";
  if (GetParam() == WriterMode::Thread)
    EXPECT_EQ(onTheFrame + kp_test::FileCalls::OnRecordingThread(), 0) << "the frame made file calls";
  else
    EXPECT_EQ(onTheFrame, 7) << "inline: five fsyncs and two renames in the frame";
  EXPECT_EQ(JsonMapper::Read<UserCoreProgressModel>(folders.Read("core_data")).value()->max_level, 2);
  EXPECT_EQ(JsonMapper::Read<CatsModel>(folders.Read("cat_data")).value()->cats.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folders.File(DeviceFiles::kCommitRecordName, "")));

  // Frames without a change write nothing; a cat given away and a level-up, one save.
  kp_test::FileCalls::Record();
  runner.Step();
  CurDeviceWorker::WaitForSaves();
  EXPECT_EQ(kp_test::FileCalls::Fsyncs(), 0);
  UserCatsContainer::Instance().GetCatByUniqId(1)->catSaved = true;
  UserHavenContainer::Instance().IncreaseCatsSavedOnLevel();
  UserHavenContainer::Instance().IncreaseCatsSavedOnLevel();  // capacity 2: the shelter rises a level
  runner.Step();
  CurDeviceWorker::WaitForSaves();
  EXPECT_EQ(kp_test::FileCalls::Renamed(), (std::vector<std::string>{"cat_data.txt", "haven_data.txt"}));
  EXPECT_EQ(folders.Read("haven_data"), R"({"level":2,"cats_saved_on_level":0,"add_slots":0})");
  EXPECT_TRUE(JsonMapper::Read<CatsModel>(folders.Read("cat_data")).value()->cats[0]->catSaved);
}

// Saves queue up behind a slow disk: they go as one, and the level's outcome
// in the first of them is in it; a pause waits until it is all on the disk.
TEST_F(DeviceStorage, SavesThatQueueBehindASlowDiskGoAsOneAndKeepTheLevelsOutcome) {
  StartGame();
  runner.runtime().NotifyPause(true);
  auto& progress = UserCoreProgressContainer::Instance();
  const std::uint64_t before = CurDeviceWorker::CommittedSaveSets();
  kp_test::FileCalls::HoldFsyncs();
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 1);
  runner.Step();
  kp_test::FileCalls::WaitUntilHeld();  // the writer is busy with the boosters
  progress.UpdateMaxLevel(false);       // a won level and its cat
  progress.UpdateUserLevelProgress(1, 3, 1);
  UserCatsContainer::Instance().AddNewCatModel(std::make_shared<CatModel>());
  runner.Step();
  UserResourcesContainer::Instance().IncreaseResourceById(1, 1);  // the next frame: a resource
  runner.Step();
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 1);
  runner.Step();
  kp_test::FileCalls::ReleaseFsyncs();
  runner.runtime().NotifyPause(true);
  EXPECT_EQ(CurDeviceWorker::CommittedSaveSets() - before, 2u) << "the three queued saves went as one";
  const auto core = JsonMapper::Read<UserCoreProgressModel>(folders.Read("core_data"));
  ASSERT_TRUE(core && core.value());
  const auto& levels = core.value()->level_progress;
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0]->got_cat, 1);
  EXPECT_EQ(JsonMapper::Read<CatsModel>(folders.Read("cat_data")).value()->cats.size(), 1u);
  EXPECT_EQ(folders.Read("boosters_data"), R"({"boosters":[{"id":1,"count":5},{"id":2,"count":4}]})");
  EXPECT_EQ(JsonMapper::Read<ResourcesModel>(folders.Read("resources_data")).value()->resources.size(),
            UserResourcesContainer::Instance().GetModels().size());
}

// A save that fails (here: something in the way of a temporary) is said so,
// and the files it held are written by the next save, with whatever it holds.
TEST_P(DeviceStorageModes, AFailedSaveIsWrittenAgainByTheNextOne) {
  StartGame();
  runner.runtime().NotifyPause(true);
  kp_test::WriteAll(folders.File("cat_data", ".txt.tmp") / "in-the-way", "x");
  auto& progress = UserCoreProgressContainer::Instance();
  progress.UpdateMaxLevel(false);
  progress.UpdateUserLevelProgress(1, 3, 1);
  UserCatsContainer::Instance().AddNewCatModel(std::make_shared<CatModel>());
  runner.Step();
  CurDeviceWorker::WaitForSaves();
  EXPECT_TRUE(log.Has("Could not save core_data.txt, cat_data.txt: cannot create cat_data.txt.tmp"))
      << testing::PrintToString(log.lines);
  EXPECT_EQ(folders.Read("core_data"), kp_test::kDefaultCore) << "half of a failed save";

  std::filesystem::remove_all(folders.File("cat_data", ".txt.tmp"));
  UserBoostersContainer::Instance().ChangeBoosterCountById(1, 1);
  runner.Step();
  CurDeviceWorker::WaitForSaves();
  EXPECT_EQ(JsonMapper::Read<UserCoreProgressModel>(folders.Read("core_data")).value()->max_level, 2);
  EXPECT_EQ(JsonMapper::Read<CatsModel>(folders.Read("cat_data")).value()->cats.size(), 1u);
  EXPECT_EQ(folders.Read("boosters_data"), R"({"boosters":[{"id":1,"count":4},{"id":2,"count":4}]})");
}

// Every regular file of the data folder, by name: the set as a kill left it.
std::map<std::string, std::string> FolderFiles(const GameFolders& folders) {
  std::map<std::string, std::string> out;
  const auto dir = folders.File("", "").parent_path();
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) out[e.path().filename().string()] = kp_test::ReadAll(e.path());
  return out;
}
void RestoreFolder(const GameFolders& folders, const std::map<std::string, std::string>& files) {
  const auto dir = folders.File("", "").parent_path();
  for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
  for (const auto& [name, text] : files) kp_test::WriteAll(dir / name, text);
}

// A kill at each fsync and each rename of a save, and then at each step of
// the start-up's finishing of it: the files read at the next start are the
// whole old set or the whole new one, never a mix.
TEST_P(DeviceStorageModes, AKillAnywhereInASaveOrInItsFinishingLeavesTheOldSetOrTheNewOne) {
  StartGame();
  // Changes every player file, differently for each generation.
  auto changeAll = [](int generation) {
    UserContainer::Instance().SetSound(generation % 2 == 0);
    UserCoreProgressContainer::Instance().AddFreeStars(1);
    UserCatsContainer::Instance().AddNewCatModel(std::make_shared<CatModel>());
    UserHavenContainer::Instance().SetAdditionalSlots(generation);
    UserResourcesContainer::Instance().IncreaseResourceById(1, 1);
    UserBoostersContainer::Instance().ChangeBoosterCountById(1, 1);
  };
  auto files = [&] {
    std::vector<std::string> out;
    for (const auto& base : kp_test::kPlayerFiles) out.push_back(folders.Read(base));
    return out;
  };
  std::vector<std::string> names;
  for (const auto& [base, text] : kp_test::Defaults()) names.push_back(base + ".txt");
  auto finish = [&] { DeviceFiles::RecoverSet(folders.File("", "").parent_path().string(), names); };
  // Runs `work` in a child that ends at the nth call of the kind; false when
  // the work ended first.
  enum class Call { Fsync, Rename };
  auto killedAt = [&](Call call, int nth, const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
      if (call == Call::Fsync)
        kp_test::FileCalls::ExitAtFsync(nth);
      else
        kp_test::FileCalls::ExitAtRename(nth);
      work();
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  auto save = [&] {
    changeAll(2);
    worker->PrepareDataToSave();
    CurDeviceWorker::WaitForSaves();
  };

  kp_test::FileCalls::SkipSyncs();  // a kill keeps what was written: the disk need not be waited for
  changeAll(1);
  worker->PrepareDataToSave();
  CurDeviceWorker::WaitForSaves();
  const auto before = FolderFiles(folders);
  const auto oldSet = files();

  struct Kill {
    Call call;
    int nth;
    std::vector<std::string> set;  // after the start-up's finishing
  };
  std::vector<Kill> kills;
  std::map<std::string, std::string> leftAtFirstRename;
  std::vector<std::map<std::string, std::string>> finished;
  int finishingKills = 0;
  for (Call call : {Call::Fsync, Call::Rename}) {
    for (int nth = 1;; ++nth) {
      RestoreFolder(folders, before);
      if (!killedAt(call, nth, save)) break;
      const auto left = FolderFiles(folders);
      if (call == Call::Rename && nth == 1) leftAtFirstRename = left;
      // The finishing itself cut short at each of its steps, then run whole
      // (once for each state a kill leaves; the writer's mode plays no part).
      const bool explored = std::find(finished.begin(), finished.end(), left) != finished.end();
      finished.push_back(left);
      for (Call again : {Call::Fsync, Call::Rename}) {
        if (explored || GetParam() != WriterMode::Thread) break;
        for (int step = 1;; ++step) {
          RestoreFolder(folders, left);
          if (!killedAt(again, step, finish)) break;
          ++finishingKills;
          finish();
          kills.push_back({call, nth, files()});
        }
      }
      RestoreFolder(folders, left);
      finish();
      kills.push_back({call, nth, files()});
    }
  }
  RestoreFolder(folders, before);
  save();
  const auto newSet = files();
  ASSERT_NE(newSet, oldSet);

  int fsyncKills = 0, renameKills = 0;
  for (const Kill& k : kills) {
    const bool fsync = k.call == Call::Fsync;
    SCOPED_TRACE(std::string(fsync ? "killed at fsync " : "killed at rename ") + std::to_string(k.nth));
    // Up to the record's fsync the record is not written: the old set; from
    // there (the record is whole once written) the new one.
    EXPECT_EQ(k.set, fsync && k.nth <= 6 ? oldSet : newSet);
    int& most = fsync ? fsyncKills : renameKills;
    most = std::max(most, k.nth);
  }
  EXPECT_EQ(fsyncKills, 9) << "six files, the record, the folder before and after the renames";
  EXPECT_EQ(renameKills, 6);
  EXPECT_GT(finishingKills, GetParam() == WriterMode::Thread ? 20 : -1);

  // The start-up itself finishes such a save before it reads anything.
  RestoreFolder(folders, leftAtFirstRename);
  CurDeviceWorker next;
  next.StartUp();
  EXPECT_EQ(std::vector<std::string>(loaded.texts.begin() + 1, loaded.texts.end()), newSet);
  EXPECT_FALSE(std::filesystem::exists(folders.File(DeviceFiles::kCommitRecordName, "")));
}

INSTANTIATE_TEST_SUITE_P(Modes, DeviceStorageModes, ::testing::Values(WriterMode::Thread, WriterMode::Inline), ModeName);

TEST_F(DeviceStorage, TheConfigurationIsSavedFromTheStoresWithVersionZero) {
  StartGame();
  auto shipped = JsonMapper::Read<ConfigDataModel>(kp_test::kDefaultConfig);
  ASSERT_TRUE(shipped && shipped.value());
  ASSERT_EQ(shipped.value()->config_version, 1);

  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Raise();
  CurDeviceWorker::WaitForSaves();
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
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Raise();
  CurDeviceWorker::WaitForSaves();
  const std::string savedConfig = folders.Read("config_data");
  ASSERT_FALSE(savedConfig.empty());

  CurDeviceWorkerEventManager::OnNeedToDeleteUser.Raise();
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

TEST_F(DeviceStorage, ADamagedFileIsSetAsideAndReplacedByTheShippedDefault) {
  // Three kinds of damage: text that is not JSON, JSON whose number does not fit an int, and a
  // file with nothing but white space.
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
  // With both the device file and its shipped default damaged, the shelter still starts, at level
  // 1.
  EXPECT_EQ(UserHavenContainer::Instance().GetLevel(), 1);
  EXPECT_EQ(UserBoostersContainer::Instance().GetBoostersCountById(1), 9);

  // Each damaged file is set aside whole; an empty file takes its place.
  for (const auto& [base, text] : {std::pair<std::string, std::string>{"user_data", notJson},
                                   {"core_data", outOfRange},
                                   {"haven_data", noRecord}}) {
    EXPECT_EQ(kp_test::ReadAll(folders.File(base, ".txt.bad")), text) << base;
    EXPECT_EQ(folders.Read(base), "") << base;
  }
  EXPECT_FALSE(folders.Exists("boosters_data", ".txt.bad"));
  // The comparison includes the order: core_data is reported before user_data, although user_data
  // comes first among the texts. A shipped default is reported after the device file it should
  // have replaced.
  EXPECT_EQ(kp_test::AnalyticsLog(runner.runtime().services()),
            (std::vector<std::string>{R"(errors {"damaged_device_file_core_data":1})",
                                      R"(errors {"damaged_device_file_user_data":1})",
                                      R"(errors {"damaged_device_file_haven_data":1})",
                                      R"(errors {"damaged_shipped_default_haven_data":1})"}));
  EXPECT_TRUE(log.Has("set aside as user_data.txt.bad"));

  // The next save writes good records in their places.
  runner.runtime().NotifyPause(true);
  for (const auto& base : {"user_data", "core_data", "haven_data"})
    EXPECT_TRUE(nlohmann::json::accept(folders.Read(base))) << base;
}

TEST_F(DeviceStorage, AFileThatCannotBeSetAsideIsSaidSoAndNeverWritten) {
  const std::string notJson = R"({"is_first_run": tru)";
  folders.Write("user_data", notJson);
  // No rename can be made in the folder while the game starts.
  const auto dir = folders.File("user_data").parent_path();
  std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  {
    kp_test::PermissionsApply asForAPlayer;
    StartGame();
  }
  std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
  EXPECT_TRUE(UserContainer::Instance().IsFirstRun());  // the shipped default
  EXPECT_TRUE(log.Has("user_data.txt cannot be used")) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Has("could not be set aside as user_data.txt.bad"));
  EXPECT_FALSE(log.Has("set aside as user_data.txt.bad,"));
  EXPECT_FALSE(log.Has("kept as"));
  EXPECT_EQ(kp_test::AnalyticsLog(runner.runtime().services()),
            std::vector<std::string>{R"(errors {"damaged_device_file_user_data":1})"});

  // Saves go on for the other files; the damaged one is left as it was.
  UserContainer::Instance().SetPolicyAccepted();
  runner.runtime().NotifyPause(true);
  EXPECT_EQ(folders.Read("user_data"), notJson);
  EXPECT_FALSE(CurDeviceWorker::WriteOnDevice(folders.File("user_data").string(), "{}"));
  EXPECT_EQ(folders.Read("user_data"), notJson);
  EXPECT_EQ(folders.Read("core_data"), kp_test::kDefaultCore);
}

// A file damaged again on a later start is kept beside the first copy.
TEST_F(DeviceStorage, ASecondDamagedCopyIsKeptBesideTheFirst) {
  folders.Write("user_data", "{first");
  StartGame();
  runner.runtime().NotifyQuit();
  runner.scene().DestroyImmediate(&worker->gameObject());
  folders.Write("user_data", "{second");
  StartGame();  // the next start, with its own session reading the files
  EXPECT_EQ(kp_test::ReadAll(folders.File("user_data", ".txt.bad")), "{first");
  EXPECT_EQ(kp_test::ReadAll(folders.File("user_data", ".txt.bad.2")), "{second");
  EXPECT_TRUE(log.Has("set aside as user_data.txt.bad.2, the shipped default is used"));
}

// A file written by a run that ended in the shelter (quit, or killed) after a
// cat was given away may still hold that cat: at the next start it holds no
// slot that a won level's cat needs.
TEST_F(DeviceStorage, ACatGivenAwayInARunThatEndedInTheShelterHoldsNoSlotAtTheNextStart) {
  CatsModel stored;
  stored.cats = {std::make_shared<CatModel>(), std::make_shared<CatModel>()};
  stored.cats[0]->cat_uniq_id = 1;
  stored.cats[0]->haven_slot_id = 0;
  stored.cats[1]->cat_uniq_id = 2;
  stored.cats[1]->haven_slot_id = 1;
  stored.cats[1]->catSaved = true;
  folders.Write("cat_data", JsonMapper::Write(stored));
  StartGame();
  auto& cats = UserCatsContainer::Instance();
  EXPECT_NE(cats.GetCatByUniqId(1), nullptr);
  auto won = std::make_shared<CatModel>();
  ASSERT_TRUE(cats.AddNewCatModel(won));
  EXPECT_EQ(won->haven_slot_id, 1);
}

TEST_F(DeviceStorage, AFileThatExistsButCannotBeReadIsSetAsideNotOverwritten) {
  // Five levels of progress the game may not read.
  const std::string progress =
      R"({"level_progress":[{"level_id":1,"stars":3,"got_cat":0},{"level_id":2,"stars":2,"got_cat":0}],)"
      R"("max_level":3,"active_level":3,"free_stars":0,"active_city_id":1,"opened_city":1})";
  folders.Write("core_data", progress);
  std::filesystem::permissions(folders.File("core_data"), std::filesystem::perms::none);
  {
    // The guard covers only the start-up, where the unreadable file has to be met; it is gone
    // before the checks below.
    kp_test::PermissionsApply asForAPlayer;
    StartGame();
  }
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 1);
  // An unreadable file gets an event of its own, apart from the damaged ones, because nothing is
  // known about its contents.
  EXPECT_EQ(kp_test::AnalyticsLog(runner.runtime().services()),
            std::vector<std::string>{R"(errors {"unreadable_device_file_core_data":1})"});
  EXPECT_TRUE(log.Has("core_data.txt cannot be used (Permission denied); set aside as core_data.txt.bad"));

  // The quit's save writes a new file; the player's own stays whole beside it.
  runner.runtime().NotifyQuit();
  // The save could write a new core_data only because the old file had been moved out of its place
  // first.
  EXPECT_EQ(kp_test::ReadAll(folders.File("core_data", ".txt.bad")), progress);
  EXPECT_EQ(folders.Read("core_data"), kp_test::kDefaultCore);
}

TEST(DeviceStorageEntries, WhatIsNotARegularFileIsSetAsideNeverOpenedOrFollowed) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<void(const GameFolders&, const fs::path& outside)> make;
    const char* setAside;  // relative to the data folder
    mode_t type;
  };
  const std::string outsideText =
      R"({"device_id":"","tutorial_completed":true,"is_first_run":false,"is_comics_active":false,)"
      R"("is_policy_accepted":true,"resource_given":true,"haven_enter_count":9,"sound_active":false})";
  const Case cases[] = {
      {"a FIFO", [](const GameFolders& f, const fs::path&) { ASSERT_EQ(::mkfifo(f.File("user_data").c_str(), 0644), 0); },
       "DeviceData/user_data.txt.bad", S_IFIFO},
      {"a dangling symlink",
       [](const GameFolders& f, const fs::path& outside) { fs::create_symlink(outside / "made.txt", f.File("user_data")); },
       "DeviceData/user_data.txt.bad", S_IFLNK},
      {"a symlink to a file outside",
       [](const GameFolders& f, const fs::path& outside) { fs::create_symlink(outside / "user.txt", f.File("user_data")); },
       "DeviceData/user_data.txt.bad", S_IFLNK},
      {"a folder", [](const GameFolders& f, const fs::path&) { fs::create_directories(f.File("user_data") / "x"); },
       "DeviceData/user_data.txt.bad", S_IFDIR},
      {"the data folder a symlink to a folder outside",
       [](const GameFolders& f, const fs::path& outside) {
         fs::remove_all(f.dataFolder() + "DeviceData");
         fs::create_symlink(outside, f.dataFolder() + "DeviceData");
       },
       "DeviceData.bad", S_IFLNK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFolders folders;
    const fs::path outside = fs::path(folders.dataFolder()) / "../outside";
    kp_test::WriteAll(outside / "user.txt", outsideText);
    folders.Write("cat_data", R"({"cats":[]})");
    c.make(folders, outside);

    // A FIFO that the game opened would hold start-up for good: a hang guard
    // opens its other end if start-up has not finished in 30 s, so the test
    // fails instead of hanging.
    std::atomic<bool> started{false}, hung{false};
    std::thread watchdog;
    if (c.type == S_IFIFO)
      watchdog = std::thread([&] {
        for (int i = 0; i < 3000 && !started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (started) return;
        hung = true;
        const int fd = ::open(folders.File("user_data").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      });
    engine::HeadlessRunner runner{folders.Options()};
    engine::GameObject& storage = runner.scene().CreateObject("DeviceStorage");
    storage.AddComponent<GameSession>();
    auto* worker = storage.AddComponent<CurDeviceWorker>();
    runner.Step();
    started = true;
    if (watchdog.joinable()) watchdog.join();
    EXPECT_FALSE(hung) << "start-up waited on the FIFO";

    EXPECT_FALSE(UserContainer::Instance().IsPolicyAccepted()) << "the outside file was read";
    EXPECT_EQ(TypeOf(fs::path(folders.dataFolder()) / c.setAside), c.type);
    worker->SaveOnPauseOrQuit();
    EXPECT_EQ(TypeOf(folders.File("user_data")), S_IFREG);
    EXPECT_TRUE(nlohmann::json::accept(folders.Read("user_data")));
    EXPECT_FALSE(fs::exists(outside / "made.txt")) << "a file was made outside the data folder";
    EXPECT_EQ(kp_test::ReadAll(outside / "user.txt"), outsideText);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  }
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
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Raise();
  CurDeviceWorker::WaitForSaves();  // nothing of this process's writer left to race the child's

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
  // The path is built from the data folder of the current services, so the scope has to be in
  // place before the first call.
  engine::ServicesScope services(folders.Options().services);
  EXPECT_EQ(CurDeviceWorker::GetFileFullPath("user_data"), folders.File("user_data").string());
  for (const std::string name : {"../settings", "user_data/../../x", "", "unknown"})
    EXPECT_EQ(CurDeviceWorker::GetFileFullPath(name), "") << name;
  // The first path has an unknown name in the right folder, the second a known name in the wrong
  // folder. Both are refused, so the whole path has to match.
  EXPECT_FALSE(CurDeviceWorker::WriteOnDevice(folders.dataFolder() + "DeviceData/other.txt", "{}"));
  EXPECT_FALSE(CurDeviceWorker::WriteOnDevice(folders.dataFolder() + "user_data.txt", "{}"));
  EXPECT_TRUE(CurDeviceWorker::WriteOnDevice(folders.File("user_data").string(), "{}"));
  EXPECT_EQ(folders.Read("user_data"), "{}");
  // The text is written under a temporary name first; a finished write leaves nothing under that
  // name.
  EXPECT_FALSE(folders.Exists("user_data", ".txt.tmp"));
}

TEST(StorageTypes, TheComponentsAreRegisteredForSceneFiles) {
  RegisterBackendAndStorageTypes();
  const engine::TypeInfo* storage = engine::TypeRegistry::Find("CurDeviceWorker");
  ASSERT_NE(storage, nullptr);
  // The field has to be registered as well as the type, or a scene file could create the worker
  // but not give it its start screen.
  EXPECT_NE(storage->FindField("startScreen"), nullptr);
  for (const char* name : {"BackendRequests", "BackendWorker", "PushTokenController"})
    EXPECT_NE(engine::TypeRegistry::Find(name), nullptr) << name;
}

}  // namespace
