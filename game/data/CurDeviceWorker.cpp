#include "game/data/CurDeviceWorker.h"

#include <filesystem>
#include <map>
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
#include "game/data/DeviceFiles.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

using DataTypes = CatsConfig::App::DataTypes;

namespace {

constexpr DataTypes kPlayerTypes[] = {DataTypes::User,  DataTypes::Core,      DataTypes::Cats,
                                      DataTypes::Haven, DataTypes::Resources, DataTypes::Boosters};

bool IsDataBaseName(const std::string& name) {
  for (const auto& [type, base] : CatsConfig::App::DATA_PATHS)
    if (base == name) return true;
  return false;
}

std::string FileName(const std::string& base) { return base + ".txt"; }

// What this run knows of each data file, by its full path.
struct FileState {
  std::optional<std::string> onDisk;  // the text the file holds, when known (read or written by us)
  bool fromDevice = false;             // the start-up text was the file's own
  bool keptFromWrites = false;         // unusable and could not be set aside: never written
};

FileState& StateOf(const std::string& base) {
  static std::map<std::string, FileState> states;
  return states[CurDeviceWorker::DataFolder() + FileName(base)];
}

std::size_t ReadLimit(const std::string& base) {
  return base == CurDeviceWorker::BaseName(DataTypes::Config) ? DataChecks::kMaxConfigTextBytes
                                                               : DataChecks::kMaxPlayerTextBytes;
}

bool EnsureDataFolder() {
  std::string error;
  bool setAside = false;
  const bool ok = DeviceFiles::EnsureFolder(CurDeviceWorker::DataFolder(), &error, &setAside);
  if (setAside)
    engine::Log::Warning("The data folder " + CurDeviceWorker::DataFolder() +
                         " was not a folder (a symlink or a file); set aside with \".bad\" added, a new one is used");
  if (ok) return true;
  engine::Log::Error("No usable data folder: " + error);
  return false;
}

// Writes the files as one set and notes what they now hold. The folder was
// made at start-up (GetData); only when the set cannot be written is it made
// again (removed or replaced during the run) and the set tried once more.
bool WriteFiles(const DeviceFiles::FileSet& files, const std::vector<std::string>& bases, const char* what) {
  if (files.empty()) return true;
  std::string error;
  bool written = DeviceFiles::WriteSet(CurDeviceWorker::DataFolder(), files, &error);
  if (!written && EnsureDataFolder()) {
    error.clear();
    written = DeviceFiles::WriteSet(CurDeviceWorker::DataFolder(), files, &error);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileState& state = StateOf(bases[i]);
    if (written)
      state.onDisk = files[i].second;
    else
      state.onDisk.reset();  // unknown now: the next save writes it again
  }
  if (!written) engine::Log::Warning(std::string("Could not save ") + what + (error.empty() ? "" : ": " + error));
  if (written)
    if (const auto& app = engine::Services::Current().app) app->PersistentDataCommitted();
  return written;
}

}  // namespace

CurDeviceWorker::~CurDeviceWorker() { Unsubscribe(); }

void CurDeviceWorker::StartUp() {
  userHasDeleted = false;
  // One scene lives for the whole run, so this object is never unloaded.
  if (startScreen) startScreen->SetActive(true);

  if (!dataProvider_) dataProvider_ = LoadingDataProvider::Create();

  const std::string configData = GetData(BaseName(DataTypes::Config));
  const std::string userData = GetData(BaseName(DataTypes::User));
  const std::string coreData = GetData(BaseName(DataTypes::Core));
  const std::string catData = GetData(BaseName(DataTypes::Cats));
  const std::string havenData = GetData(BaseName(DataTypes::Haven));
  const std::string resourcesData = GetData(BaseName(DataTypes::Resources));
  const std::string boostersData = GetData(BaseName(DataTypes::Boosters));
  CurDeviceWorkerEventManager::TriggerOnDataLoaded(configData, userData, coreData, catData, havenData,
                                                   resourcesData, boostersData);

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
  if (UserContainer::modelIsReady) UserContainer::Instance().UnsetFirstRun();
  if (!userHasDeleted) PrepareDataToSave();
}

// Changes come in bursts (a level result, its cat and its stars in one
// handler; a cat given away and the shelter's counter): one save at the end of
// the frame takes them all, as one set of files.
void CurDeviceWorker::PlayerDataChanged() {
  if (userHasDeleted || saveDue_) return;
  if (!isActiveAndEnabled()) {  // a worker outside any scene (tests) saves at once
    PrepareDataToSave();
    return;
  }
  saveDue_ = true;
  StartCoroutine(SaveAtEndOfFrame());
}

void CurDeviceWorker::OnDisable() {
  if (!saveDue_) return;
  saveDue_ = false;  // hiding stopped the routine
  if (!userHasDeleted) PrepareDataToSave();
}

engine::Routine CurDeviceWorker::SaveAtEndOfFrame() {
  co_await engine::EndOfFrame{};
  saveDue_ = false;
  if (!userHasDeleted) PrepareDataToSave();
}

const std::string& CurDeviceWorker::BaseName(DataTypes type) { return CatsConfig::App::DATA_PATHS.at(type); }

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
  if (EnsureDataFolder()) DeviceFiles::CreateEmpty(DataFolder(), FileName(fileName));
  return DataFolder() + FileName(fileName);
}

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
      case DeviceFiles::State::TooBig:
        SetAside(dataPath, read.error, "unreadable_device_file");
        break;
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
  std::string error;
  const bool setAside = DeviceFiles::SetAside(DataFolder(), file, &error);
  if (setAside) {
    DeviceFiles::CreateEmpty(DataFolder(), file);
    state.onDisk = std::string();
    engine::Log::Warning("Device file " + file + " cannot be used (" + why + "); set aside as " + file +
                         ".bad, the shipped default is used");
  } else {
    state.onDisk.reset();
    state.keptFromWrites = true;
    engine::Log::Error("Device file " + file + " cannot be used (" + why + ") and could not be set aside as " + file +
                       ".bad (" + error + "); it is left as it is and not written in this run, the shipped default is used");
  }
  StatisticIncrement::Instance().Increment(Events::GROUP_ERRORS, event + "_" + baseName, 1);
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
  return WriteFiles({{FileName(base), dataAsJson}}, {base}, path.filename().c_str());
}

void CurDeviceWorker::PrepareDataToSave() {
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
  WriteFiles(changed, bases, "the player's files");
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
  WriteFiles({{FileName(base), JsonMapper::Write(config)}}, {base}, "the configuration");
}

void CurDeviceWorker::DeleteUser() {
  for (DataTypes type : kPlayerTypes) {
    const std::string& base = BaseName(type);
    std::string error;
    if (!DeviceFiles::Remove(DataFolder(), FileName(base), &error))
      engine::Log::Warning("Cannot delete " + FileName(base) + ": " + error);
    StateOf(base).onDisk.reset();
  }
  userHasDeleted = true;
}
