#pragma once
// The start-up's request for a newer configuration.
//
// When the backend front starts (OnBackendAnswerLoadGame), a GET of "/config"
// that repeats until it succeeds (a raise while one is under way starts
// nothing: every backend component raises it as it starts, and one start makes
// one request and one write); its answer goes to the data provider
// (LoadingDataProvider::TakeBackendConfig), which applies or refuses it. Every
// handled answer, and every failed attempt, raises
// GameEventsManager::OnGameDataLoadingFinished; nothing waits for it. The
// first failed attempt is logged as a warning, the repeats as one summary
// line a minute.
//
// Create with Create(): the request callbacks hold the refresh weakly, so one
// that is gone when an answer arrives is simply skipped.
#include <memory>
#include <string>

class LoadingDataProvider;

class ConfigRefresh : public std::enable_shared_from_this<ConfigRefresh> {
 public:
  // False when the start-up texts are distributed; true once a backend answer was handled.
  static inline bool backendDataLoaded = false;

  // A new refresh for the provider, subscribed to OnDataLoaded and OnBackendAnswerLoadGame.
  static std::shared_ptr<ConfigRefresh> Create(std::shared_ptr<LoadingDataProvider> provider);
  ~ConfigRefresh();
  ConfigRefresh(const ConfigRefresh&) = delete;
  ConfigRefresh& operator=(const ConfigRefresh&) = delete;

  // Starts one configuration request, unless one is under way; the argument is not read.
  void GetConfigsFromBackend(const std::string& data);

 private:
  struct Attempts;
  explicit ConfigRefresh(std::shared_ptr<LoadingDataProvider> provider);
  void OnDataLoaded(const std::string&, const std::string&, const std::string&, const std::string&, const std::string&,
                    const std::string&, const std::string&);
  void OnConfigAnswer(Attempts& attempts, const std::string& text);
  void OnConfigError(Attempts& attempts, const std::string& error);

  std::shared_ptr<LoadingDataProvider> provider_;
  bool refreshing_ = false;  // a request is under way: until its first successful attempt
};
