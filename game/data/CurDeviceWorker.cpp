#include "game/data/CurDeviceWorker.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/res/resources.h"
#include "engine/services/services.h"
#include "game/data/AtomicFile.h"
#include "game/data/ConfigBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/JsonMapper.h"
#include "game/data/LoadingDataProvider.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

using DataTypes = CatsConfig::App::DataTypes;

namespace {

bool IsDataBaseName(const std::string& name) {
  for (const auto& [type, base] : CatsConfig::App::DATA_PATHS)
    if (base == name) return true;
  return false;
}

void Write(DataTypes type, const std::string& text) {
  CurDeviceWorker::WriteOnDevice(CurDeviceWorker::GetFileFullPath(CurDeviceWorker::BaseName(type)), text);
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
    subscribed_ = true;
  }
}

void CurDeviceWorker::Unsubscribe() {
  if (!subscribed_) return;
  CurDeviceWorkerEventManager::OnNeedToSaveData.Unsubscribe(this, &CurDeviceWorker::PrepareDataToSave);
  CurDeviceWorkerEventManager::OnNeedToSaveConfig.Unsubscribe(this, &CurDeviceWorker::SaveConfigToDevice);
  CurDeviceWorkerEventManager::OnNeedToDeleteUser.Unsubscribe(this, &CurDeviceWorker::DeleteUser);
  subscribed_ = false;
}

void CurDeviceWorker::SaveOnPauseOrQuit() {
  if (UserContainer::modelIsReady) UserContainer::Instance().UnsetFirstRun();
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
  const std::string folder = DataFolder();
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) engine::Log::Warning("Cannot create the data folder " + folder + ": " + ec.message());
  const std::string path = folder + fileName + ".txt";
  if (!std::filesystem::exists(path, ec)) std::ofstream(path, std::ios::binary | std::ios::app);
  return path;
}

std::string CurDeviceWorker::ReadDeviceFile(const std::string& baseName) {
  const std::string path = GetFileFullPath(baseName);
  if (path.empty()) return {};
  return AtomicFile::Read(path).value_or(std::string());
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
  std::string text = ReadDeviceFile(dataPath);
  if (!text.empty()) return text;
  return IsDataBaseName(dataPath) ? ShippedDefault(dataPath) : std::string();
}

bool CurDeviceWorker::WriteOnDevice(const std::string& filePath, const std::string& dataAsJson) {
  // Only the seven data files: the name is checked again, so no path from elsewhere is written.
  const std::filesystem::path path(filePath);
  if (filePath.empty() || path.parent_path().string() + "/" != DataFolder() || path.extension() != ".txt" ||
      !IsDataBaseName(path.stem().string())) {
    engine::Log::Error("Refused to write a file that is not a device data file: " + filePath);
    return false;
  }
  if (GetFileFullPath(path.stem().string()).empty()) return false;
  return AtomicFile::Write(filePath, dataAsJson);
}

bool CurDeviceWorker::KeepDamagedCopy(const std::string& baseName) {
  const std::string path = GetFileFullPath(baseName);
  return !path.empty() && AtomicFile::Copy(path, path + ".bad");
}

void CurDeviceWorker::PrepareDataToSave() {
  Write(DataTypes::User, JsonMapper::Write(UserContainer::Instance().GetModel()));
  Write(DataTypes::Core, JsonMapper::Write(UserCoreProgressContainer::Instance().GetModel()));
  Write(DataTypes::Cats, JsonMapper::Write(CatsModel{UserCatsContainer::Instance().GetModels()}));
  Write(DataTypes::Haven, JsonMapper::Write(UserHavenContainer::Instance().GetModel()));
  Write(DataTypes::Resources, JsonMapper::Write(ResourcesModel{UserResourcesContainer::Instance().GetModels()}));
  Write(DataTypes::Boosters, JsonMapper::Write(BoostersModel{UserBoostersContainer::Instance().GetModels()}));
}

void CurDeviceWorker::SaveConfigToDevice() {
  ConfigDataModel config;  // config_version stays 0
  config.resources_models = ConfigResourcesContainer::Instance().GetModels();
  config.boosters_models = ConfigBoostersContainer::Instance().GetModels();
  config.city_models = ConfigCitiesContainer::Instance().GetModels();
  config.haven_models = ConfigHavensContainer::Instance().GetModels();
  config.cats_models = ConfigCatsContainer::Instance().GetModels();
  config.levels_models = ConfigLevelsContainer::Instance().GetModels();
  Write(DataTypes::Config, JsonMapper::Write(config));
}

void CurDeviceWorker::DeleteUser() {
  for (DataTypes type : {DataTypes::User, DataTypes::Core, DataTypes::Cats, DataTypes::Haven, DataTypes::Resources,
                         DataTypes::Boosters}) {
    const std::string path = GetFileFullPath(BaseName(type));
    std::error_code ec;
    if (!path.empty() && !std::filesystem::remove(path, ec) && ec)
      engine::Log::Warning("Cannot delete " + path + ": " + ec.message());
  }
  userHasDeleted = true;
}
