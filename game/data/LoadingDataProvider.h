#pragma once
// Turns the seven start-up texts into filled stores, and takes in a newer
// configuration when the backend sends one.
//
// Start-up (StartDataDistributing, on OnDataLoaded): each text is read into its
// record and handed to its store. A text that cannot be read (not JSON, a value
// that does not fit) or holds no record is not fatal: a damaged device file is
// set aside as "<name>.txt.bad", the shipped default of its type is used instead
// (a record at its defaults if that fails too) and an "errors" analytics event
// is sent; the game starts. The configuration must also be playable and hold
// the levels the player's progress points at (DataChecks); a device copy that
// is not is set aside the same way. Level records are bounded as they are read
// (stars 0..3, got_cat 0..1).
//
// A backend configuration (TakeBackendConfig, given by the start-up's refresh,
// ConfigRefresh): a usable answer is applied when the device copy is missing
// or older (config_version), and the configuration is then written to the
// device either way. An answer that cannot be read, is not playable or lacks
// the player's levels is neither applied nor written and sends ("errors",
// "invalid_json_from_backend"). The device copy's version is the one noted
// when it was read at start-up (or 0 once this run wrote it): the file is
// parsed once per run.
//
// Create with Create(); the start-up's session owns it for the whole run.
#include <memory>
#include <optional>
#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

class LoadingDataProvider {
 public:
  // A new provider, subscribed to OnDataLoaded.
  static std::shared_ptr<LoadingDataProvider> Create();
  ~LoadingDataProvider();
  LoadingDataProvider(const LoadingDataProvider&) = delete;
  LoadingDataProvider& operator=(const LoadingDataProvider&) = delete;

  void StartDataDistributing(const std::string& configData, const std::string& userData, const std::string& coreData,
                             const std::string& catData, const std::string& havenData, const std::string& resourcesData,
                             const std::string& boostersData);
  // Resources, boosters, cities, havens, cats, levels: each array to its store.
  static void SetConfig(const ConfigDataModel& config);
  // One answer of the backend's "/config": applied and saved, or refused.
  void TakeBackendConfig(const std::string& text);
  // The device's configuration file, as it is.
  static std::string GetCurrentConfig();

 private:
  LoadingDataProvider();
  ConfigDataModel StartUpConfig(const std::string& text, UserCoreProgressModel& progress);

  std::optional<int> deviceConfigVersion_;
};
