#include "game/data/CurDeviceWorker.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "engine/core/log.h"
#include "engine/res/resources.h"
#include "engine/services/services.h"
#include "game/data/ConfigBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/DataChecks.h"
#include "game/data/DataEventManager.h"
#include "game/data/DeviceFiles.h"
#include "game/data/DeviceFilesWriter.h"
#include "game/data/JsonMapper.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

#if !defined(__EMSCRIPTEN__)
#include <pthread.h>
#endif

using DataTypes = CatsConfig::App::DataTypes;

namespace {

// The order matters: PrepareDataToSave pairs entry i with its texts[i]. The configuration is
// absent, so neither a player save nor DeleteUser touches its file.
constexpr DataTypes kPlayerTypes[] = {DataTypes::User,  DataTypes::Core,      DataTypes::Cats,
                                      DataTypes::Haven, DataTypes::Resources, DataTypes::Boosters};

// The match is exact and on the bare name: "user_data" passes, while "user_data.txt" or
// "../user_data" does not. The functions that take a name from outside rely on this before they
// build a path from it.
bool IsDataBaseName(const std::string& name) {
  for (const auto& [type, base] : CatsConfig::App::DATA_PATHS)
    if (base == name) return true;
  return false;
}

std::string FileName(const std::string& base) { return base + ".txt"; }

// What this run knows of each data file, by its full path.
struct FileState {
  std::optional<std::string> onDisk;  // the text the file holds, when known (read or written by us)
  bool fromDevice = false;            // the start-up text was the file's own
  bool keptFromWrites = false;        // unusable and could not be set aside: never written
};

std::map<std::string, FileState>& KnownStates() {
  static std::map<std::string, FileState> states;
  return states;
}

FileState& StateOf(const std::string& base) { return KnownStates()[CurDeviceWorker::DataFolder() + FileName(base)]; }

std::size_t ReadLimit(const std::string& base) {
  return base == CurDeviceWorker::BaseName(DataTypes::Config) ? DataChecks::kMaxConfigTextBytes
                                                              : DataChecks::kMaxPlayerTextBytes;
}

void SayFolderSetAside(const std::string& folder) {
  engine::Log::Warning("The data folder " + folder +
                       " was not a folder (a symlink or a file); set aside as a numbered \".bad\" copy, a new one is used");
}

bool EnsureDataFolder() {
  std::string error;
  bool setAside = false;
  const bool ok = DeviceFiles::EnsureFolder(CurDeviceWorker::DataFolder(), &error, &setAside);
  if (setAside) SayFolderSetAside(CurDeviceWorker::DataFolder());
  if (ok) return true;
  engine::Log::Error("No usable data folder: " + error);
  return false;
}

// --- the writer ----------------------------------------------------------------
//
// One writer for the process (the data files are the process's), bound to the
// data folder in force; made again when the folder or the mode changes.

DeviceFiles::WriterMode& ChosenMode() {
  static DeviceFiles::WriterMode mode = DeviceFiles::kDefaultWriterMode;
  return mode;
}

std::unique_ptr<DeviceFiles::Writer>& WriterSlot() {
  static std::unique_ptr<DeviceFiles::Writer> writer;
#if !defined(__EMSCRIPTEN__)
  // A forked child has only the thread that forked: the parent's writer
  // (its thread gone, its lock perhaps held) is left alone, never used or
  // destroyed there, and the child makes its own.
  static const bool registered = [] {
    ::pthread_atfork(nullptr, nullptr, [] { (void)WriterSlot().release(); });
    return true;
  }();
  (void)registered;
#endif
  return writer;
}

std::uint64_t committedSets = 0;

// The one place where a set of files is known to be committed (whole on the
// disk), on the main thread, right after the write in inline mode and at the
// next frame (or wait) with the writer thread.
void SaveSetCommitted(const DeviceFiles::WriteOutcome&) {
  ++committedSets;
  // Where files live in memory until flushed (the browser's IndexedDB), the platform flushes them now.
  if (const auto& app = engine::Services::Current().app) app->PersistentDataCommitted();
}

// Takes in what the writer reports: committed sets, and failures, whose
// files' texts are forgotten so that the next save writes them again.
void ApplyOutcomes(DeviceFiles::Writer& writer) {
  if (!writer.HasOutcomes()) return;
  const std::string folder = writer.folder();
  for (const DeviceFiles::WriteOutcome& outcome : writer.TakeOutcomes()) {
    if (outcome.folderSetAside) SayFolderSetAside(folder);
    if (outcome.committed) {
      SaveSetCommitted(outcome);
      continue;
    }
    std::string names;
    for (const std::string& name : outcome.names) names += (names.empty() ? "" : ", ") + name;
    for (const std::string& name : outcome.names)
      if (auto known = KnownStates().find(folder + name); known != KnownStates().end()) known->second.onDisk.reset();
    if (outcome.folderMissing)
      engine::Log::Error("No usable data folder: " + outcome.error);
    engine::Log::Warning("Could not save " + names + (outcome.error.empty() ? "" : ": " + outcome.error));
  }
}

DeviceFiles::Writer& Writer() {
  auto& writer = WriterSlot();
  const std::string folder = CurDeviceWorker::DataFolder();
  if (!writer || writer->folder() != folder || writer->mode() != ChosenMode()) {
    if (writer) {
      writer->Wait();
      ApplyOutcomes(*writer);
    }
    writer.reset();
    writer = std::make_unique<DeviceFiles::Writer>(folder, ChosenMode());
  }
  return *writer;
}

// Hands the files to the writer as one set, noting what they will hold.
void WriteFiles(DeviceFiles::FileSet files, const std::vector<std::string>& bases) {
  if (files.empty()) return;
  for (std::size_t i = 0; i < files.size(); ++i) StateOf(bases[i]).onDisk = files[i].second;
  DeviceFiles::Writer& writer = Writer();
  writer.Submit(std::move(files));
  ApplyOutcomes(writer);
}

}  // namespace

CurDeviceWorker::~CurDeviceWorker() {
  Unsubscribe();
  WaitForSaves();
}

void CurDeviceWorker::StartUp() {
  userHasDeleted = false;
  // One scene lives for the whole run, so this object is never unloaded.
  if (startScreen) startScreen->SetActive(true);

  // Before anything is read: a save that a kill cut short is finished or
  // thrown away, so the files read are one whole set.
  WaitForSaves();
  if (EnsureDataFolder()) FinishInterruptedSave();

  const std::string configData = GetData(BaseName(DataTypes::Config));
  const std::string userData = GetData(BaseName(DataTypes::User));
  const std::string coreData = GetData(BaseName(DataTypes::Core));
  const std::string catData = GetData(BaseName(DataTypes::Cats));
  const std::string havenData = GetData(BaseName(DataTypes::Haven));
  const std::string resourcesData = GetData(BaseName(DataTypes::Resources));
  const std::string boostersData = GetData(BaseName(DataTypes::Boosters));
  CurDeviceWorkerEventManager::OnDataLoaded.Raise(configData, userData, coreData, catData, havenData, resourcesData,
                                                  boostersData);

  if (!subscribed_) {
    CurDeviceWorkerEventManager::OnNeedToSaveData.Subscribe(this, &CurDeviceWorker::PrepareDataToSave);
    CurDeviceWorkerEventManager::OnNeedToSaveConfig.Subscribe(this, &CurDeviceWorker::SaveConfigToDevice);
    CurDeviceWorkerEventManager::OnNeedToDeleteUser.Subscribe(this, &CurDeviceWorker::DeleteUser);
    PlayerDataEventManager::OnPlayerDataChanged.Subscribe(this, &CurDeviceWorker::PlayerDataChanged);
    subscribed_ = true;
  }
}

void CurDeviceWorker::Unsubscribe() {
  if (!subscribed_) return;
  CurDeviceWorkerEventManager::OnNeedToSaveData.Unsubscribe(this, &CurDeviceWorker::PrepareDataToSave);
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Unsubscribe(this, &CurDeviceWorker::SaveConfigToDevice);
  CurDeviceWorkerEventManager::OnNeedToDeleteUser.Unsubscribe(this, &CurDeviceWorker::DeleteUser);
  PlayerDataEventManager::OnPlayerDataChanged.Unsubscribe(this, &CurDeviceWorker::PlayerDataChanged);
  subscribed_ = false;
}

void CurDeviceWorker::SaveOnPauseOrQuit() {
  // A paused app may be killed without another word: everything is on the
  // disk before this returns. What failed before is taken in first, so this
  // save writes those files again.
  WaitForSaves();
  if (UserContainer::modelIsReady) UserContainer::Instance().UnsetFirstRun();
  if (!userHasDeleted) PrepareDataToSave();
  WaitForSaves();
}

void CurDeviceWorker::Update() {
  if (auto& writer = WriterSlot()) ApplyOutcomes(*writer);
}

void CurDeviceWorker::WaitForSaves() {
  if (auto& writer = WriterSlot()) {
    writer->Wait();
    ApplyOutcomes(*writer);
  }
}

void CurDeviceWorker::SetSaveMode(DeviceFiles::WriterMode mode) {
  WaitForSaves();
  ChosenMode() = mode;
}

DeviceFiles::WriterMode CurDeviceWorker::SaveMode() { return ChosenMode(); }

std::uint64_t CurDeviceWorker::CommittedSaveSets() { return committedSets; }

void CurDeviceWorker::FinishInterruptedSave() {
  std::vector<std::string> names;
  for (const auto& [type, base] : CatsConfig::App::DATA_PATHS) names.push_back(FileName(base));
  const DeviceFiles::Recovery recovery = DeviceFiles::RecoverSet(DataFolder(), names);
  using Outcome = DeviceFiles::Recovery::Outcome;
  if (recovery.outcome == Outcome::RolledForward) {
    std::string files;
    for (const std::string& name : recovery.files) files += (files.empty() ? "" : ", ") + name;
    engine::Log::Info("A save cut short was finished: " + (files.empty() ? std::string("nothing left to rename") : files));
  } else if (recovery.outcome == Outcome::Discarded) {
    engine::Log::Info("A save cut short before its commit record was complete was thrown away; the files hold the save before it");
  }
  if (!recovery.error.empty())
    engine::Log::Warning("Finishing a save cut short: " + recovery.error);
}

// Changes come in bursts (a level result, its cat and its stars in one
// handler; a cat given away and the shelter's counter): one save at the end of
// the frame takes them all, as one set of files.
void CurDeviceWorker::PlayerDataChanged() {
  // Three changes in one frame give one save: the first sets saveDue_ and starts the routine, the
  // other two return here.
  if (userHasDeleted || saveDue_) return;
  if (!isActiveAndEnabled()) {  // a worker outside any scene (tests) saves at once
    PrepareDataToSave();
    return;
  }
  saveDue_ = true;
  StartCoroutine(SaveAtEndOfFrame());
}

// Runs the save that the stopped routine can no longer make. Clearing saveDue_ also matters for
// later: left set, it would make PlayerDataChanged ignore changes after the object is shown again.
void CurDeviceWorker::OnDisable() {
  if (!saveDue_) return;
  saveDue_ = false;  // hiding stopped the routine
  if (!userHasDeleted) PrepareDataToSave();
}

engine::Routine CurDeviceWorker::SaveAtEndOfFrame() {
  co_await engine::EndOfFrame{};
  // Cleared before saving, so a later change can schedule a new save. userHasDeleted is tested
  // again because the deletion may have come after the change that started this routine.
  saveDue_ = false;
  if (!userHasDeleted) PrepareDataToSave();
}

const std::string& CurDeviceWorker::BaseName(DataTypes type) { return CatsConfig::App::DATA_PATHS.at(type); }

// The separator is added only where it is lacking: "/data/app" and "/data/app/" give the same
// folder. Without an app service or with an empty path the result is the relative folder name
// alone.
std::string CurDeviceWorker::DataFolder() {
  const auto& app = engine::Services::Current().app;
  std::string base = app ? app->persistentDataPath() : std::string();
  if (!base.empty() && base.back() != '/') base.push_back('/');
  return base + CatsConfig::App::DEVICE_DATA_FOLDER;
}

std::string CurDeviceWorker::GetFileFullPath(const std::string& fileName) {
  if (!IsDataBaseName(fileName)) {
    engine::Log::Error("Refused a device data name that is not one of the seven data files");
    return {};
  }
  // The path is returned even if the folder or the empty file could not be made; a caller can't
  // take it as proof that the file exists.
  if (EnsureDataFolder()) DeviceFiles::CreateEmpty(DataFolder(), FileName(fileName));
  return DataFolder() + FileName(fileName);
}

// Leaves the FileState entry alone and sets nothing aside, unlike GetData, so it can be called at
// a later time without changing what the next save writes.
std::string CurDeviceWorker::ReadDeviceFile(const std::string& baseName) {
  if (!IsDataBaseName(baseName)) return {};
  auto read = DeviceFiles::Read(DataFolder(), FileName(baseName), ReadLimit(baseName));
  return read.state == DeviceFiles::State::Regular ? std::move(read.text) : std::string();
}

std::string CurDeviceWorker::ShippedDefault(const std::string& baseName) {
  auto text = engine::Resources::Load<engine::TextAsset>("DataDefaults/" + baseName);
  if (!text) {
    engine::Log::Warning("No shipped default DataDefaults/" + baseName);
    return {};
  }
  return text->text();
}

std::string CurDeviceWorker::GetData(const std::string& dataPath) {
  if (!IsDataBaseName(dataPath)) return {};
  FileState& state = StateOf(dataPath);
  state = FileState{};
  if (EnsureDataFolder()) {
    auto read = DeviceFiles::Read(DataFolder(), FileName(dataPath), ReadLimit(dataPath));
    switch (read.state) {
      case DeviceFiles::State::Missing:
        DeviceFiles::CreateEmpty(DataFolder(), FileName(dataPath));
        state.onDisk = std::string();
        break;
      case DeviceFiles::State::Regular:
        state.onDisk = read.text;
        if (!read.text.empty()) {
          state.fromDevice = true;
          return std::move(read.text);
        }
        break;
      case DeviceFiles::State::NotRegular:
      case DeviceFiles::State::Unreadable:
      case DeviceFiles::State::TooBig: SetAside(dataPath, read.error, "unreadable_device_file"); break;
    }
  } else {
    state.keptFromWrites = true;  // no folder to write into
  }
  return ShippedDefault(dataPath);
}

bool CurDeviceWorker::StartUpTextFromDevice(const std::string& baseName) {
  return IsDataBaseName(baseName) && StateOf(baseName).fromDevice;
}

bool CurDeviceWorker::SetAside(const std::string& baseName, const std::string& why, const std::string& event) {
  const std::string file = FileName(baseName);
  FileState& state = StateOf(baseName);
  state.fromDevice = false;
  WaitForSaves();  // the writer is idle at start-up; nothing may write this name meanwhile
  std::string error, copy;
  const bool setAside = DeviceFiles::SetAside(DataFolder(), file, &error, &copy);
  if (setAside) {
    DeviceFiles::CreateEmpty(DataFolder(), file);
    state.onDisk = std::string();
    engine::Log::Warning("Device file " + file + " cannot be used (" + why + "); set aside as " + copy +
                         ", the shipped default is used");
  } else {
    state.onDisk.reset();
    state.keptFromWrites = true;
    engine::Log::Error("Device file " + file + " cannot be used (" + why + ") and could not be set aside as " + file +
                       ".bad (" + error +
                       "); it is left as it is and not written in this run, the shipped default is used");
  }
  DataEventManager::OnDataError.Raise(event + "_" + baseName);
  return setAside;
}

bool CurDeviceWorker::WriteOnDevice(const std::string& filePath, const std::string& dataAsJson) {
  // Only the seven data files: the name is checked again, so no path from elsewhere is written.
  const std::filesystem::path path(filePath);
  const std::string base = path.stem().string();
  if (filePath.empty() || path.parent_path().string() + "/" != DataFolder() || path.extension() != ".txt" ||
      !IsDataBaseName(base)) {
    engine::Log::Error("Refused to write a file that is not a device data file: " + filePath);
    return false;
  }
  if (StateOf(base).keptFromWrites) {
    engine::Log::Warning("Not written: " + path.filename().string() + " is kept as it is in this run");
    return false;
  }
  const std::uint64_t before = committedSets;
  WriteFiles({{FileName(base), dataAsJson}}, {base});
  WaitForSaves();
  return StateOf(base).onDisk == dataAsJson && committedSets > before;
}

void CurDeviceWorker::PrepareDataToSave() {
  // Failures reported since the last save make their files "changed" again.
  if (auto& writer = WriterSlot()) ApplyOutcomes(*writer);
  const std::string texts[] = {
      JsonMapper::Write(UserContainer::Instance().GetModel()),
      JsonMapper::Write(UserCoreProgressContainer::Instance().GetModel()),
      JsonMapper::Write(CatsModel{UserCatsContainer::Instance().GetModels()}),
      JsonMapper::Write(UserHavenContainer::Instance().GetModel()),
      JsonMapper::Write(ResourcesModel{UserResourcesContainer::Instance().GetModels()}),
      JsonMapper::Write(BoostersModel{UserBoostersContainer::Instance().GetModels()}),
  };
  DeviceFiles::FileSet changed;
  std::vector<std::string> bases;
  for (std::size_t i = 0; i < std::size(kPlayerTypes); ++i) {
    const std::string& base = BaseName(kPlayerTypes[i]);
    const FileState& state = StateOf(base);
    if (state.keptFromWrites || state.onDisk == texts[i]) continue;
    changed.emplace_back(FileName(base), texts[i]);
    bases.push_back(base);
  }
  WriteFiles(std::move(changed), bases);
}

void CurDeviceWorker::SaveConfigToDevice() {
  ConfigDataModel config;  // config_version stays 0
  config.resources_models = ConfigResourcesContainer::Instance().GetModels();
  config.boosters_models = ConfigBoostersContainer::Instance().GetModels();
  config.city_models = ConfigCitiesContainer::Instance().GetModels();
  config.haven_models = ConfigHavensContainer::Instance().GetModels();
  config.cats_models = ConfigCatsContainer::Instance().GetModels();
  config.levels_models = ConfigLevelsContainer::Instance().GetModels();
  const std::string& base = BaseName(DataTypes::Config);
  if (StateOf(base).keptFromWrites) return;
  WriteFiles({{FileName(base), JsonMapper::Write(config)}}, {base});
}

void CurDeviceWorker::DeleteUser() {
  // What was handed to the writer lands first, and nothing of it is tried again.
  WaitForSaves();
  if (auto& writer = WriterSlot()) writer->DropFailed();
  for (DataTypes type : kPlayerTypes) {
    const std::string& base = BaseName(type);
    std::string error;
    if (!DeviceFiles::Remove(DataFolder(), FileName(base), &error))
      engine::Log::Warning("Cannot delete " + FileName(base) + ": " + error);
    StateOf(base).onDisk.reset();
  }
  userHasDeleted = true;
}
