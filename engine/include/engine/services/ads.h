#pragma once
// Rewarded-video ads service: initialise, availability, show, and seven
// notifications. Notifications are delivered on the main thread.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/channel.h"

namespace engine {

struct AdPlacement {
  std::string placementName;
  std::string rewardName;
  int rewardAmount = 0;
};

class AdsService {
 public:
  virtual ~AdsService() = default;
  virtual void Init(const std::string& appKey, const std::vector<std::string>& adUnits) = 0;
  virtual void ValidateIntegration() = 0;
  virtual void SetUserId(const std::string& userId) = 0;
  virtual void ShouldTrackNetworkState(bool track) = 0;
  virtual void SetAdaptersDebug(bool enabled) = 0;
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual void ShowRewardedVideo(const std::string& placementName) = 0;

  Channel<> onOpened;
  Channel<> onClosed;
  Channel<bool> onAvailabilityChanged;
  Channel<> onStarted;
  Channel<> onEnded;
  Channel<const AdPlacement&> onRewarded;
  Channel<const std::string&> onShowFailed;
};

// A scripted ads service for tests: availability is set by the test, and the
// test drives the notifications. Every call is recorded.
class FakeAds final : public AdsService {
 public:
  void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override {
    initKey = appKey;
    initUnits = adUnits;
    calls.push_back("Init");
  }
  void ValidateIntegration() override { calls.push_back("ValidateIntegration"); }
  void SetUserId(const std::string& id) override {
    userId = id;
    calls.push_back("SetUserId");
  }
  void ShouldTrackNetworkState(bool t) override {
    trackNetwork = t;
    calls.push_back("ShouldTrackNetworkState");
  }
  void SetAdaptersDebug(bool d) override {
    adaptersDebug = d;
    calls.push_back("SetAdaptersDebug");
  }
  bool IsRewardedVideoAvailable() override {
    ++availabilityChecks;
    return available;
  }
  void ShowRewardedVideo(const std::string& placement) override {
    shownPlacements.push_back(placement);
    if (onShow) onShow(placement);
  }

  // Plays a whole ad: opened, started, (rewarded), ended, closed.
  void PlayAd(bool rewarded) {
    onOpened.Raise();
    onStarted.Raise();
    if (rewarded) onRewarded.Raise(AdPlacement{"DefaultRewardedVideo", "booster", 1});
    onEnded.Raise();
    onClosed.Raise();
  }

  bool available = false;
  int availabilityChecks = 0;
  std::string initKey, userId;
  std::vector<std::string> initUnits, shownPlacements, calls;
  bool trackNetwork = true, adaptersDebug = true;
  std::function<void(const std::string&)> onShow;
};

}  // namespace engine
