/*
 * Stands between the game and the platform's ads service. Init has to come first, since it
 * registers the handlers and starts the service; Show then polls for a video and asks for it to be
 * played. What becomes of the video arrives separately through the handlers, which set the two
 * flags and count the analytics events.
 */
#include "game/stats/AdsService.h"

#include "engine/core/log.h"
#include "engine/services/services.h"
#include "game/backend/Tech.h"
#include "game/common/Events.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"

using engine::Log;

namespace {
// Looked up anew at each use, so a replaced service is picked up, and null when there is none.
std::shared_ptr<engine::AdsService> Service() { return engine::Services::Current().ads; }
}  // namespace

AdsService& AdsService::Instance() {
  static AdsService instance;
  return instance;
}

// The key is read when the singleton is first used, not in Init, which passes on whatever appId
// holds by then.
AdsService::AdsService() : appId(CatsConfig::App::ADS_APP_KEY()) {}

void AdsService::Init() {
  Log::Info("Ads: initialisation started");
  std::shared_ptr<engine::AdsService> ads = Service();
  if (!ads) {
    Log::Warning("Ads: no ads service; rewarded videos will never be available");
    return;
  }
  // Handlers are registered before the service starts, so notices raised during its initialisation
  // are not lost.
  Bind(*ads);
  // Stored after Bind, because Bind calls Unbind, which clears bound_. Set earlier, it would end
  // up empty and a second Init could not undo this registration.
  bound_ = ads;
  ads->Init(appId, {REWARDED_VIDEO_AD_UNIT});
  Validate();
  ads->SetUserId(Tech::DeviceIdentifier());
  ads->ShouldTrackNetworkState(false);
  ads->SetAdaptersDebug(false);
  Log::Info("Ads: initialisation finished");
}

void AdsService::Bind(engine::AdsService& s) {
  Unbind();
  s.onOpened.Subscribe(this, &AdsService::RewardedVideoAdOpenedEvent);
  s.onClosed.Subscribe(this, &AdsService::RewardedVideoAdClosedEvent);
  s.onAvailabilityChanged.Subscribe(this, &AdsService::RewardedVideoAvailabilityChangedEvent);
  s.onStarted.Subscribe(this, &AdsService::RewardedVideoAdStartedEvent);
  s.onEnded.Subscribe(this, &AdsService::RewardedVideoAdEndedEvent);
  s.onRewarded.Subscribe(this, &AdsService::RewardedVideoAdRewardedEvent);
  s.onShowFailed.Subscribe(this, &AdsService::RewardedVideoAdShowFailedEvent);
}

void AdsService::Unbind() {
  // A service that no longer exists locks to null and needs no unsubscribing.
  std::shared_ptr<engine::AdsService> s = bound_.lock();
  bound_.reset();
  if (!s) return;
  s->onOpened.Unsubscribe(this, &AdsService::RewardedVideoAdOpenedEvent);
  s->onClosed.Unsubscribe(this, &AdsService::RewardedVideoAdClosedEvent);
  s->onAvailabilityChanged.Unsubscribe(this, &AdsService::RewardedVideoAvailabilityChangedEvent);
  s->onStarted.Unsubscribe(this, &AdsService::RewardedVideoAdStartedEvent);
  s->onEnded.Unsubscribe(this, &AdsService::RewardedVideoAdEndedEvent);
  s->onRewarded.Unsubscribe(this, &AdsService::RewardedVideoAdRewardedEvent);
  s->onShowFailed.Unsubscribe(this, &AdsService::RewardedVideoAdShowFailedEvent);
}

// The name is taken by value because the coroutine uses it after suspending, when a caller's
// string might be gone.
engine::Task<bool> AdsService::Show(std::string placementName) {
  Log::Info("Ads: showing a rewarded video");
  // Counted once per request, even if no video turns up; the success event waits for the opened
  // notice.
  StatisticIncrement::Instance().Increment(Events::GROUP_ADS, Events::IRONSOURCE_REWARDED_SHOW_START, 1);
  int attempts = 0;
  for (;;) {
    std::shared_ptr<engine::AdsService> ads = Service();
    if (ads && ads->IsRewardedVideoAvailable()) {
      Log::Info("Ads: a rewarded video is available; showing it");
      ads->ShowRewardedVideo(placementName);
      co_return true;
    }
    // Tested after the availability check, so the last wait is still followed by a check: 50 waits
    // of 0.2 s make 51 checks over about 10 s.
    if (attempts >= SHOW_ATTEMPTS_LIMIT) {
      Log::Warning("Ads: no rewarded video became available; nothing shown");
      co_return false;
    }
    ++attempts;
    co_await engine::WaitSeconds(SHOW_ATTEMPT_DELAY_SECONDS);
  }
}

void AdsService::Validate() {
  if (std::shared_ptr<engine::AdsService> ads = Service()) ads->ValidateIntegration();
  Log::Info("Ads: integration validation requested");
}

void AdsService::RewardedVideoAdOpenedEvent() {
  // Until this notice the flags still describe the previous ad, even though Show has already
  // completed with true.
  isRewarded = false;
  isClosed = false;
  Log::Info("Ads: rewarded video opened");
  StatisticIncrement::Instance().Increment(Events::GROUP_ADS, Events::IRONSOURCE_REWARDED_SHOW_SUCCESS, 1);
}

void AdsService::RewardedVideoAdClosedEvent() {
  isClosed = true;
  Log::Info("Ads: rewarded video closed");
  // The event counted on closing is a load start; the close itself is only logged.
  StatisticIncrement::Instance().Increment(Events::GROUP_ADS, Events::IRONSOURCE_REWARDED_LOAD_START, 1);
}

void AdsService::RewardedVideoAvailabilityChangedEvent(bool available) {
  Log::Info(std::string("Ads: rewarded video availability changed: ") + (available ? "available" : "not available"));
}

void AdsService::RewardedVideoAdStartedEvent() { Log::Info("Ads: rewarded video started"); }

void AdsService::RewardedVideoAdEndedEvent() { Log::Info("Ads: rewarded video ended"); }

void AdsService::RewardedVideoAdRewardedEvent(const engine::AdPlacement& placement) {
  // Closing does not touch this flag, so the reward is kept whether its notice comes before or
  // after the closed one.
  isRewarded = true;
  Log::Info("Ads: rewarded: placement \"" + placement.placementName + "\", reward \"" + placement.rewardName + "\" × " +
            std::to_string(placement.rewardAmount));
}

void AdsService::RewardedVideoAdShowFailedEvent(const std::string& error) {
  Log::Warning("Ads: rewarded video failed to show: " + error);
}
