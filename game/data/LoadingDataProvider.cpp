#include "game/data/LoadingDataProvider.h"

#include <type_traits>
#include <utility>

#include "engine/core/log.h"
#include "game/common/Events.h"
#include "game/data/ConfigBoostersContainer.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"
#include "game/data/CurDeviceWorker.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/DataChecks.h"
#include "game/data/DataEventManager.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"

using DataTypes = CatsConfig::App::DataTypes;

namespace {

void ReportError(const std::string& name) { DataEventManager::OnDataError.Raise(name); }

// The bounds a text of the record's kind is read within.
template <class T>
const ReadLimits& LimitsFor() {
  if constexpr (std::is_same_v<T, ConfigDataModel>) return DataChecks::ConfigReadLimits();
  else return DataChecks::PlayerReadLimits();
}

// A text as its record, or why it cannot be one.
template <class T>
Result<T> Parse(const std::string& text) {
  auto read = JsonMapper::Read<T>(text, LimitsFor<T>());
  if (!read) return read.error();
  if (!read.value()) return ReadError{ReadError::Kind::BadValue, "it holds no record"};
  return std::move(*read.value());
}

// A start-up text that cannot be used: a device file is set aside, a text that
// came from elsewhere is only reported.
void Refuse(DataTypes type, const std::string& why) {
  const std::string& base = CurDeviceWorker::BaseName(type);
  if (CurDeviceWorker::StartUpTextFromDevice(base)) {
    CurDeviceWorker::SetAside(base, why, "damaged_device_file");
  } else {
    engine::Log::Warning("Start-up data " + base + " cannot be used (" + why + "); the shipped default is used");
    ReportError("unreadable_start_up_data_" + base);
  }
}

// Only logs and counts the failure; the caller decides what to use instead.
void ShippedDefaultFailed(DataTypes type, const std::string& why) {
  const std::string& base = CurDeviceWorker::BaseName(type);
  engine::Log::Error("The shipped default " + base + " cannot be used (" + why + ")");
  ReportError("damaged_shipped_default_" + base);
}

// A start-up text as its record: a text that fails is replaced by the shipped
// default of its type, and that by a record at its defaults.
template <class T>
T ReadStartUpText(const std::string& text, DataTypes type) {
  auto parsed = Parse<T>(text);
  if (parsed) return std::move(parsed).value();
  const std::string shipped = CurDeviceWorker::ShippedDefault(CurDeviceWorker::BaseName(type));
  // Compares the texts, not where they came from: a text equal to the shipped default would fail
  // the same way again, so it is neither refused nor parsed a second time.
  if (text != shipped) {
    Refuse(type, parsed.error().message);
    auto fallback = Parse<T>(shipped);
    if (fallback) return std::move(fallback).value();
    ShippedDefaultFailed(type, fallback.error().message + "; its records start at their defaults");
  } else {
    ShippedDefaultFailed(type, parsed.error().message + "; its records start at their defaults");
  }
  return T{};
}

// A configuration text that parses and can be played, or why not.
Result<ConfigDataModel> PlayableConfig(const std::string& text) {
  auto parsed = Parse<ConfigDataModel>(text);
  if (!parsed) return parsed;
  // The checks run only on a text that parsed, so a returned error is either the parser's or the
  // first fault found.
  if (auto fault = DataChecks::FindConfigFault(parsed.value()); !fault.empty())
    return ReadError{ReadError::Kind::BadValue, "it cannot be played: " + fault};
  return parsed;
}

// Counts below zero in a player's file are brought up to zero (DataChecks::BoundCounts).
template <class T>
void BoundCountsOf(T& record, DataTypes type) {
  if (DataChecks::BoundCounts(record))
    engine::Log::Warning("Counts below zero in " + CurDeviceWorker::BaseName(type) + " were brought up to zero");
}

void BoundInto(const ConfigDataModel& config, UserCoreProgressModel& progress, const std::string& why) {
  // Logs only when a value really changed, so it can be called on progress that already fits.
  if (DataChecks::BoundProgress(config, progress))
    engine::Log::Warning("The player's progress was brought into the configuration (" + why + ")");
}

}  // namespace

std::shared_ptr<LoadingDataProvider> LoadingDataProvider::Create() {
  // The object must be owned by a shared_ptr: GetConfigsFromBackend takes weak_from_this, which
  // would be empty otherwise, and the callbacks would then do nothing.
  return std::shared_ptr<LoadingDataProvider>(new LoadingDataProvider());
}

LoadingDataProvider::LoadingDataProvider() {
  CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &LoadingDataProvider::StartDataDistributing);
}

LoadingDataProvider::~LoadingDataProvider() {
  CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &LoadingDataProvider::StartDataDistributing);
}

void LoadingDataProvider::StartDataDistributing(const std::string& configData, const std::string& userData,
                                                const std::string& coreData, const std::string& catData,
                                                const std::string& havenData, const std::string& resourcesData,
                                                const std::string& boostersData) {
  // The progress is read first: the configuration must hold the levels it points at.
  auto core = ReadStartUpText<UserCoreProgressModel>(coreData, DataTypes::Core);
  if (DataChecks::BoundLevelRecords(core))
    engine::Log::Warning("Level records of core_data were brought into 0 to 3 stars and 0 or 1 cat");
  SetConfig(StartUpConfig(configData, core));

  auto user = ReadStartUpText<UserModel>(userData, DataTypes::User);
  auto cats = ReadStartUpText<CatsModel>(catData, DataTypes::Cats);
  auto shelter = ReadStartUpText<UserHavenModel>(havenData, DataTypes::Haven);
  auto resources = ReadStartUpText<ResourcesModel>(resourcesData, DataTypes::Resources);
  auto boosters = ReadStartUpText<BoostersModel>(boostersData, DataTypes::Boosters);
  BoundCountsOf(user, DataTypes::User);
  BoundCountsOf(core, DataTypes::Core);
  BoundCountsOf(cats, DataTypes::Cats);
  BoundCountsOf(shelter, DataTypes::Haven);
  BoundCountsOf(resources, DataTypes::Resources);
  BoundCountsOf(boosters, DataTypes::Boosters);

  UserContainer::Instance().SetUserModel(std::make_shared<UserModel>(std::move(user)));
  UserCoreProgressContainer::Instance().SetUserModel(core);
  UserCatsContainer::Instance().SetModels(cats.cats);
  UserHavenContainer::Instance().SetModel(shelter);
  UserResourcesContainer::Instance().SetModels(resources.resources);
  UserBoostersContainer::Instance().SetModels(boosters.boosters);
}

// The start-up configuration: the device copy when it can be played and holds
// the player's levels; else the shipped default, the device copy set aside.
// When even the shipped default lacks the player's levels, the progress is the
// odd one out: it is brought into the configuration kept.
ConfigDataModel LoadingDataProvider::StartUpConfig(const std::string& text, UserCoreProgressModel& progress) {
  constexpr DataTypes kConfig = DataTypes::Config;
  const std::string& base = CurDeviceWorker::BaseName(kConfig);
  const bool fromDevice = CurDeviceWorker::StartUpTextFromDevice(base);
  // Stays without a value unless the device copy is kept below; OnConfigAnswer then applies
  // whichever playable answer comes first.
  deviceConfigVersion_.reset();

  auto given = PlayableConfig(text);
  // Also empty when the text itself was refused, so an empty fault means a fit only together with
  // `given`.
  const std::string progressFault = given ? DataChecks::FindProgressFault(given.value(), progress) : "";
  if (given && progressFault.empty()) {
    if (fromDevice) deviceConfigVersion_ = given.value().config_version;
    return std::move(given).value();
  }

  const std::string shipped = CurDeviceWorker::ShippedDefault(base);
  if (text == shipped) {  // the text was the shipped default already
    if (!given) {
      ShippedDefaultFailed(kConfig, given.error().message);
      // A shipped default that parses but fails the checks is still used, as there is nothing
      // further to fall back on; one that does not parse gives an empty model.
      auto parsed = Parse<ConfigDataModel>(shipped);
      return parsed ? std::move(parsed).value() : ConfigDataModel{};
    }
    BoundInto(given.value(), progress, progressFault);
    return std::move(given).value();
  }

  auto fallback = PlayableConfig(shipped);
  // The given copy is playable but lacks the player's levels, so the shipped default wins only if
  // it holds them. Say the device copy has 100 levels, the shipped one 150. A player active at
  // level 120 gets the shipped default with progress untouched; one at level 160 fits neither, so
  // the device copy stays and the progress is brought into it.
  if (given && !(fallback && DataChecks::FindProgressFault(fallback.value(), progress).empty())) {
    // The progress fits neither: keep the playable copy given and bound the progress into it.
    if (fromDevice) deviceConfigVersion_ = given.value().config_version;
    BoundInto(given.value(), progress, progressFault);
    return std::move(given).value();
  }
  // Reached when the given text is unusable, or when the shipped default fits the progress and the
  // given copy does not.
  Refuse(kConfig, given ? "it lacks the player's levels: " + progressFault : given.error().message);
  if (fallback) {
    // Changes nothing if the default was chosen for fitting the progress; it matters when the
    // given text was unusable and the default was not yet matched with the player.
    BoundInto(fallback.value(), progress, "the shipped default");
    return std::move(fallback).value();
  }
  ShippedDefaultFailed(kConfig, fallback.error().message);
  auto parsed = Parse<ConfigDataModel>(shipped);
  return parsed ? std::move(parsed).value() : ConfigDataModel{};
}

// Checks nothing itself: the callers choose the configuration, and the stores are replaced one
// after another.
void LoadingDataProvider::SetConfig(const ConfigDataModel& config) {
  ConfigResourcesContainer::Instance().SetModels(config.resources_models);
  ConfigBoostersContainer::Instance().SetModels(config.boosters_models);
  ConfigCitiesContainer::Instance().SetModels(config.city_models);
  ConfigHavensContainer::Instance().SetModels(config.haven_models);
  ConfigCatsContainer::Instance().SetModels(config.cats_models);
  ConfigLevelsContainer::Instance().SetModels(config.levels_models);
}

// Goes to the device file on each call, so the text can differ from the configuration held in the
// stores.
std::string LoadingDataProvider::GetCurrentConfig() {
  return CurDeviceWorker::ReadDeviceFile(CurDeviceWorker::BaseName(DataTypes::Config));
}

void LoadingDataProvider::TakeBackendConfig(const std::string& text) {
  auto refuse = [](const std::string& why) {
    engine::Log::Warning("The backend's configuration is refused: " + why);
    ReportError(Events::INVALID_JSON_FROM_BACKEND);
  };
  if (text.size() > DataChecks::kMaxConfigTextBytes) {
    refuse("it holds " + std::to_string(text.size()) + " bytes, more than " +
           std::to_string(DataChecks::kMaxConfigTextBytes));
  } else if (auto read = JsonMapper::Read<ConfigDataModel>(text, DataChecks::ConfigReadLimits()); !read) {
    refuse(read.error().message);
  } else if (read.value()) {
    const ConfigDataModel& answer = *read.value();
    std::string fault = DataChecks::FindConfigFault(answer);
    if (fault.empty()) fault = DataChecks::FindProgressFault(answer, *UserCoreProgressContainer::Instance().GetModel());
    if (!fault.empty()) {
      refuse("it cannot be played: " + fault);
    } else {
      if (!deviceConfigVersion_ || *deviceConfigVersion_ < answer.config_version) SetConfig(answer);
      CurDeviceWorkerEventManager::OnNeedToSaveConfig.Raise();
      deviceConfigVersion_ = 0;  // the device copy is always written with version 0
    }
  }
}
