/*
 * Fetches a configuration when the backend's start signal arrives and hands the text to the data
 * provider. GetConfigsFromBackend starts the GET, and its callbacks lead to OnConfigAnswer or
 * OnConfigError, which share one Attempts record across the retries. refreshing_ stays set through
 * failures and is cleared only by an answer, so a signal that comes between retries starts no
 * second request.
 */
#include "game/app/ConfigRefresh.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/runtime.h"
#include "engine/services/services.h"
#include "game/backend/BackendRequests.h"
#include "game/backend/BackendWorkerEventManager.h"
#include "game/common/GameEventsManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/LoadingDataProvider.h"

// What one configuration request has seen, for its log lines: the first failed
// attempt is a warning, the repeats one summary line a minute.
struct ConfigRefresh::Attempts {
  static constexpr double kSummarySeconds = 60;
  int failures = 0;
  int failuresSinceSummary = 0;
  // In seconds, on the clock OnConfigError reads. The first failure sets it, so the initial zero
  // is never compared.
  double summaryDue = 0;
};

std::shared_ptr<ConfigRefresh> ConfigRefresh::Create(std::shared_ptr<LoadingDataProvider> provider) {
  // The constructor is private, which rules out std::make_shared. A shared_ptr must own the
  // object, or weak_from_this in GetConfigsFromBackend would give a pointer that never locks.
  return std::shared_ptr<ConfigRefresh>(new ConfigRefresh(std::move(provider)));
}

ConfigRefresh::ConfigRefresh(std::shared_ptr<LoadingDataProvider> provider) : provider_(std::move(provider)) {
  CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &ConfigRefresh::OnDataLoaded);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Subscribe(this, &ConfigRefresh::GetConfigsFromBackend);
}

ConfigRefresh::~ConfigRefresh() {
  // Both subscriptions were made with a bare this, so they must end here, or a later raise would
  // reach a destroyed object.
  CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &ConfigRefresh::OnDataLoaded);
  BackendWorkerEventManager::OnBackendAnswerLoadGame.Unsubscribe(this, &ConfigRefresh::GetConfigsFromBackend);
}

void ConfigRefresh::OnDataLoaded(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&, const std::string&, const std::string&) {
  backendDataLoaded = false;
}

void ConfigRefresh::GetConfigsFromBackend(const std::string& /*data*/) {
  // Both backend components raise the start signal as they start: the second
  // raise finds the first refresh under way and joins it (one GET, one write).
  if (refreshing_) return;
  refreshing_ = true;
  const std::string url = BackendRequests::MakeUrl(CatsConfig::App::ROUTES.at(CatsConfig::App::Routes::Config));
  engine::Log::Info("URL: " + url);

  // Owned by the two callbacks together, so the counts outlive this function and carry over from
  // one attempt to the next.
  auto attempts = std::make_shared<Attempts>();
  std::weak_ptr<ConfigRefresh> self = weak_from_this();
  BackendRequests::Get(
      url,
      [self, attempts](const std::string& text) {
        if (auto refresh = self.lock()) refresh->OnConfigAnswer(*attempts, text);
      },
      [self, attempts](const std::string& error) {
        if (auto refresh = self.lock()) refresh->OnConfigError(*attempts, error);
      });
}

void ConfigRefresh::OnConfigAnswer(Attempts& attempts, const std::string& text) {
  if (attempts.failures > 0)
    engine::Log::Info("The configuration request succeeded after " + std::to_string(attempts.failures) +
                      " failed attempts");
  // The provider takes the text and refreshing_ is cleared before the raise, so a listener finds
  // the answer handled and may start a new request. It still sees the earlier backendDataLoaded,
  // which changes only after the raise.
  if (provider_) provider_->TakeBackendConfig(text);
  refreshing_ = false;
  GameEventsManager::OnGameDataLoadingFinished.Raise();
  backendDataLoaded = true;
}

void ConfigRefresh::OnConfigError(Attempts& attempts, const std::string& error) {
  const auto& clock = engine::Services::Current().clock;
  const double now = clock ? static_cast<double>(clock->MonotonicMs()) / 1000.0 : engine::Time::time();
  ++attempts.failures;
  if (attempts.failures == 1) {
    engine::Log::Warning("The configuration request failed: " + error + " (retrying in " +
                         std::to_string(static_cast<int>(BackendRequests::kRetryDelaySeconds)) +
                         " s, then less and less often, up to once every " +
                         std::to_string(static_cast<int>(BackendRequests::kMaxRetryDelaySeconds)) + " s)");
    attempts.summaryDue = now + Attempts::kSummarySeconds;
  } else {
    ++attempts.failuresSinceSummary;
    // The small margin absorbs floating-point rounding when a failure lands right on the due time.
    // For example, a first failure at 10 s sets the due time to 70; failures at 30 and 50 are only
    // counted, and one at 75 logs 3 and moves the due time to 135.
    if (now + 1e-6 >= attempts.summaryDue) {
      engine::Log::Info("The configuration request still fails: " + std::to_string(attempts.failuresSinceSummary) +
                        " more failed attempts in the last minute, the last: " + error);
      attempts.failuresSinceSummary = 0;
      attempts.summaryDue = now + Attempts::kSummarySeconds;
    }
  }
  GameEventsManager::OnGameDataLoadingFinished.Raise();
}
