#pragma once
// Turns the seven start-up texts into filled stores, then asks the backend for a
// newer configuration.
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
// Refresh (GetConfigsFromBackend, on OnBackendAnswerLoadGame): a GET of
// "/config" that repeats until it succeeds. A raise while a refresh is under
// way starts nothing: the start signal comes from every backend component that
// starts, and one start makes one request and one write. A usable answer is applied when the
// device copy is missing or older (config_version), and the configuration is
// then written to the device either way. An answer that cannot be read, is not
// playable or lacks the player's levels is neither applied nor written and
// sends ("errors", "invalid_json_from_backend"). Every handled answer, and
// every failed attempt, raises GameEventsManager::OnGameDataLoadingFinished.
// The device copy's version is the one noted when it was read at start-up (or
// 0 once this run wrote it): the file is parsed once per run.
//
// Create with Create(): the request callbacks hold the provider weakly, so one
// that is gone when an answer arrives is simply skipped.
#include <memory>
#include <optional>
#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

class LoadingDataProvider : public std::enable_shared_from_this<LoadingDataProvider> {
 public:
  // False when the start-up texts are distributed; true once a backend answer was handled.
  static inline bool backendDataLoaded = false;

  // A new provider, subscribed to OnDataLoaded and OnBackendAnswerLoadGame.
  static std::shared_ptr<LoadingDataProvider> Create();
  ~LoadingDataProvider();
  LoadingDataProvider(const LoadingDataProvider&) = delete;
  LoadingDataProvider& operator=(const LoadingDataProvider&) = delete;

  void StartDataDistributing(const std::string& configData, const std::string& userData,
                             const std::string& coreData, const std::string& catData, const std::string& havenData,
                             const std::string& resourcesData, const std::string& boostersData);
  // Resources, boosters, cities, havens, cats, levels: each array to its store.
  static void SetConfig(const ConfigDataModel& config);
  // Starts one configuration refresh; the argument is not read.
  void GetConfigsFromBackend(const std::string& data);
  // The device's configuration file, as it is.
  static std::string GetCurrentConfig();

 private:
  struct Refresh;
  LoadingDataProvider();
  ConfigDataModel StartUpConfig(const std::string& text, UserCoreProgressModel& progress);
  void OnConfigAnswer(Refresh& refresh, const std::string& text);
  void OnConfigError(Refresh& refresh, const std::string& error);

  std::optional<int> deviceConfigVersion_;
  bool refreshing_ = false;  // a refresh is under way: until its first successful attempt
};
