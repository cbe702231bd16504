#include "game/data/LoadingDataProvider.h"

#include <unordered_set>
#include <utility>

#include "engine/core/log.h"
#include "game/app/GameEventsManager.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorkerEventManager.h"
#include "game/data/ConfigBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/JsonMapper.h"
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

void ReportError(const std::string& name) { StatisticIncrement::Instance().Increment(Events::GROUP_ERRORS, name, 1); }

// A start-up text as its record. A text that fails is replaced by the shipped
// default of its type; a damaged device file is kept beside itself as ".bad".
template <class T>
T ReadStartUpText(const std::string& text, DataTypes type) {
  auto read = JsonMapper::Read<T>(text);
  if (read && read.value()) return std::move(*read.value());

  const std::string& base = CurDeviceWorker::BaseName(type);
  const std::string why = read ? std::string("it holds no record") : read.error().message;
  const std::string shipped = CurDeviceWorker::ShippedDefault(base);
  if (text != shipped) {
    const bool fromDevice = !text.empty() && CurDeviceWorker::ReadDeviceFile(base) == text;
    if (fromDevice) {
      CurDeviceWorker::KeepDamagedCopy(base);
      engine::Log::Warning("Device file " + base + ".txt cannot be used (" + why + "); kept as " + base +
                           ".txt.bad, the shipped default is used");
      ReportError("damaged_device_file_" + base);
    } else {
      engine::Log::Warning("Start-up data " + base + " cannot be used (" + why + "); the shipped default is used");
      ReportError("unreadable_start_up_data_" + base);
    }
    auto fallback = JsonMapper::Read<T>(shipped);
    if (fallback && fallback.value()) return std::move(*fallback.value());
  }
  engine::Log::Error("The shipped default " + base + " cannot be used; its records start at their defaults");
  ReportError("damaged_shipped_default_" + base);
  return T{};
}

template <class R>
bool HasNull(const RecordList<R>& list) {
  for (const auto& r : list)
    if (!r) return true;
  return false;
}

}  // namespace

std::shared_ptr<LoadingDataProvider> LoadingDataProvider::Create() {
  return std::shared_ptr<LoadingDataProvider>(new LoadingDataProvider());
}

LoadingDataProvider::LoadingDataProvider() {
  CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &LoadingDataProvider::StartDataDistributing);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Subscribe(this, &LoadingDataProvider::GetConfigsFromBackend);
}

LoadingDataProvider::~LoadingDataProvider() {
  CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &LoadingDataProvider::StartDataDistributing);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Unsubscribe(this, &LoadingDataProvider::GetConfigsFromBackend);
}

void LoadingDataProvider::StartDataDistributing(const std::string& configData, const std::string& userData,
                                                const std::string& coreData, const std::string& catData,
                                                const std::string& havenData, const std::string& resourcesData,
                                                const std::string& boostersData) {
  backendDataLoaded = false;
  SetConfig(ReadStartUpText<ConfigDataModel>(configData, DataTypes::Config));

  auto user = ReadStartUpText<UserModel>(userData, DataTypes::User);
  auto core = ReadStartUpText<UserCoreProgressModel>(coreData, DataTypes::Core);
  auto cats = ReadStartUpText<CatsModel>(catData, DataTypes::Cats);
  auto haven = ReadStartUpText<UserHavenModel>(havenData, DataTypes::Haven);
  auto resources = ReadStartUpText<ResourcesModel>(resourcesData, DataTypes::Resources);
  auto boosters = ReadStartUpText<BoostersModel>(boostersData, DataTypes::Boosters);

  UserContainer::Instance().SetUserModel(std::make_shared<UserModel>(std::move(user)));
  UserCoreProgressContainer::Instance().SetUserModel(core);
  UserCatsContainer::Instance().SetModels(cats.cats);
  UserHavenContainer::Instance().SetModel(haven);
  UserResourcesContainer::Instance().SetModels(resources.resources);
  UserBoostersContainer::Instance().SetModels(boosters.boosters);
}

void LoadingDataProvider::SetConfig(const ConfigDataModel& config) {
  ConfigResourcesContainer::Instance().SetModels(config.resources_models);
  ConfigBoostersContainer::Instance().SetModels(config.boosters_models);
  ConfigCitiesContainer::Instance().SetModels(config.city_models);
  ConfigHavensContainer::Instance().SetModels(config.haven_models);
  ConfigCatsContainer::Instance().SetModels(config.cats_models);
  ConfigLevelsContainer::Instance().SetModels(config.levels_models);
}

std::string LoadingDataProvider::GetCurrentConfig() {
  return CurDeviceWorker::ReadDeviceFile(CurDeviceWorker::BaseName(DataTypes::Config));
}

void LoadingDataProvider::GetConfigsFromBackend(const std::string& /*data*/) {
  const std::string url = BackendRequests::MakeUrl(CatsConfig::App::ROUTES.at(CatsConfig::App::Routes::Config));
  // Only the device copy's version is compared; an empty or unreadable file counts as none.
  std::optional<int> prevVersion;
  auto prev = JsonMapper::Read<ConfigDataModel>(GetCurrentConfig());
  if (prev && prev.value()) prevVersion = prev.value()->config_version;
  engine::Log::Info("URL: " + url);

  std::weak_ptr<LoadingDataProvider> self = weak_from_this();
  BackendRequests::Get(
      url,
      [self, prevVersion](const std::string& text) {
        if (auto provider = self.lock()) provider->OnConfigAnswer(prevVersion, text);
      },
      [self](const std::string& error) {
        if (auto provider = self.lock()) provider->OnConfigError(error);
      });
}

void LoadingDataProvider::OnConfigAnswer(std::optional<int> prevVersion, const std::string& text) {
  auto read = JsonMapper::Read<ConfigDataModel>(text);
  if (!read) {
    engine::Log::Warning("The backend's configuration cannot be read: " + read.error().message);
    ReportError(Events::INVALID_JSON_FROM_BACKEND);
  } else if (read.value()) {
    const ConfigDataModel& answer = *read.value();
    const std::string fault = FindConfigFault(answer);
    if (!fault.empty()) {
      engine::Log::Warning("The backend's configuration is refused: " + fault);
      ReportError(Events::INVALID_JSON_FROM_BACKEND);
    } else {
      if (!prevVersion || *prevVersion < answer.config_version) SetConfig(answer);
      CurDeviceWorkerEventManager::TriggerOnNeedToSaveConfig();
    }
  }
  GameEventsManager::TriggerOnGameDataLoadingFinished();
  backendDataLoaded = true;
}

void LoadingDataProvider::OnConfigError(const std::string& error) {
  engine::Log::Warning("The configuration request failed: " + error);
  GameEventsManager::TriggerOnGameDataLoadingFinished();
}

std::string LoadingDataProvider::FindConfigFault(const ConfigDataModel& config) {
  if (HasNull(config.resources_models) || HasNull(config.boosters_models) || HasNull(config.city_models) ||
      HasNull(config.haven_models) || HasNull(config.cats_models) || HasNull(config.levels_models))
    return "an empty record in an array";
  for (const auto& r : config.resources_models)
    if (r->id <= 0) return "resource id " + std::to_string(r->id) + " is not positive";
  for (const auto& b : config.boosters_models)
    if (b->id <= 0) return "booster id " + std::to_string(b->id) + " is not positive";
  for (const auto& h : config.haven_models)
    if (h->level <= 0) return "shelter level " + std::to_string(h->level) + " is not positive";
  for (const auto& c : config.cats_models)
    if (c->cat_id <= 0) return "cat id " + std::to_string(c->cat_id) + " is not positive";

  std::unordered_set<int> levelIds;
  for (const auto& level : config.levels_models) {
    const std::string name = "level " + std::to_string(level->id);
    if (level->id <= 0) return name + ": id is not positive";
    const auto& cats = level->base_cats_spheres_models;
    for (const auto& cat : cats)
      if (!cat || cat->position.size() != 2) return name + ": a cat position is not two numbers";
    for (const auto& rope : level->base_ropes_models) {
      if (!rope || rope->from_to.size() != 2) return name + ": a rope does not name two cats";
      const int from = rope->from_to[0], to = rope->from_to[1];
      const int count = static_cast<int>(cats.size());
      if (from < 0 || to < 0 || from >= count || to >= count) return name + ": a rope names a cat it does not have";
      if (from == to) return name + ": a rope joins a cat to itself";
    }
    levelIds.insert(level->id);
  }
  for (const auto& city : config.city_models) {
    const std::string name = "city " + std::to_string(city->id);
    if (city->id <= 0) return name + ": id is not positive";
    if (city->levels_ids.empty()) return name + ": it has no levels";
    for (int id : city->levels_ids)
      if (!levelIds.count(id)) return name + ": level " + std::to_string(id) + " does not exist";
  }
  return {};
}
