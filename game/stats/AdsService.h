#pragma once
// Rewarded video ads for the round's boosters: initialises the ads service in
// force (engine::Services::Current().ads), shows a rewarded video when asked,
// waiting up to about ten seconds for one to become available, and keeps two
// flags, rewarded and closed, for the caller to read once the ad has closed.
// Both flags are cleared only when an ad opens. Every notice arrives on the
// main thread.
//
// Not to be confused with engine::AdsService, the platform interface this
// class drives.
#include <memory>
#include <string>

#include "engine/services/ads.h"
#include "engine/time/routine.h"

class AdsService {
 public:
  static AdsService& Instance();

  // Availability checks: one at once, then up to this many more, this far apart.
  static constexpr int SHOW_ATTEMPTS_LIMIT = 50;
  static constexpr double SHOW_ATTEMPT_DELAY_SECONDS = 0.2;
  static inline const std::string REWARDED_VIDEO_AD_UNIT = "rewardedvideo";

  // The ads service's application key, a build setting.
  std::string appId;

  // Registers the notice handlers, initialises the service with appId and the
  // rewarded-video unit, validates it, sets the user id to the device's
  // identifier and switches network tracking and adapter debugging off.
  void Init();
  // Completes true once a rewarded video was asked to show (the outcome comes
  // later through the notices), false when none became available in time.
  // The game passes an empty placement: the service's default one.
  engine::Task<bool> Show(std::string placementName);
  bool IsRewarded() const { return isRewarded; }
  bool IsClosed() const { return isClosed; }
  void Validate();

  // Notices of the ads service.
  void RewardedVideoAdOpenedEvent();
  void RewardedVideoAdClosedEvent();
  void RewardedVideoAvailabilityChangedEvent(bool available);
  void RewardedVideoAdStartedEvent();
  void RewardedVideoAdEndedEvent();
  void RewardedVideoAdRewardedEvent(const engine::AdPlacement& placement);
  void RewardedVideoAdShowFailedEvent(const std::string& error);

  AdsService(const AdsService&) = delete;
  AdsService& operator=(const AdsService&) = delete;

 private:
  AdsService();
  void Bind(engine::AdsService& service);
  void Unbind();

  bool isRewarded = false;
  bool isClosed = false;
  // The service the handlers are registered with, so a second Init does not
  // register them twice.
  std::weak_ptr<engine::AdsService> bound_;
};
