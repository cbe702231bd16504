#pragma once
// The desktop ads network: a simulated rewarded-video service.
//
// After Init, an ad loads for `loadDelaySeconds` of game time; a load brings an
// ad with probability `fillRate` (a seeded draw), else the next load starts at
// once. ShowRewardedVideo opens a full-screen "ad" in the current runtime's
// scene: a root object drawn above everything (Canvas with overrideSorting)
// whose dark Image takes every touch, the title (string table key "ads.title"), a countdown of
// `countdownSeconds` and then a close button. Opened and started are reported
// at show, rewarded when the countdown ends, ended and closed when the close
// button is pressed; then the next ad starts loading. With `closeEarly` the
// close button is there from the start and closing before the countdown ends
// pays nothing.
//
// Every notice is raised on the main thread: load and countdown timers run on
// small behaviours the service adds to the scene, closing on the button's
// click. Availability changes raise onAvailabilityChanged.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/object/ref.h"
#include "engine/services/ads.h"

namespace engine {

class GameObject;

struct SimulatedAdsSettings {
  double loadDelaySeconds = 3;   // game time from Init, or from a close, until a load ends
  float fillRate = 1;            // 0..1: chance that a load brings an ad
  std::uint32_t seed = 1;        // of the fill draws
  double countdownSeconds = 5;   // how long an ad plays before it pays
  bool closeEarly = false;       // close button from the start; an early close pays nothing
  std::string rewardName = "reward";
  int rewardAmount = 1;
  int sortingOrder = 30000;      // of the overlay's Canvas
};

namespace detail {
class SimulatedAdsDriver;
class SimulatedAdScreen;
}  // namespace detail

class SimulatedAds final : public AdsService {
 public:
  explicit SimulatedAds(SimulatedAdsSettings settings = {});
  ~SimulatedAds() override;
  SimulatedAds(const SimulatedAds&) = delete;
  SimulatedAds& operator=(const SimulatedAds&) = delete;

  void Init(const std::string& appKey, const std::vector<std::string>& adUnits) override;
  void ValidateIntegration() override;
  void SetUserId(const std::string& userId) override { userId_ = userId; }
  void ShouldTrackNetworkState(bool track) override { trackNetworkState_ = track; }
  void SetAdaptersDebug(bool enabled) override { adaptersDebug_ = enabled; }
  bool IsRewardedVideoAvailable() override;
  void ShowRewardedVideo(const std::string& placementName) override;

  const SimulatedAdsSettings& settings() const { return settings_; }
  bool initialized() const { return state_ != State::Idle; }
  bool showing() const { return state_ == State::Showing; }
  const std::string& appKey() const { return appKey_; }
  const std::string& userId() const { return userId_; }
  // The ad on screen and its parts, or null.
  GameObject* overlay() const { return overlay_.get(); }
  GameObject* closeButton() const { return closeButton_.get(); }
  GameObject* countdownText() const { return countdown_.get(); }

  static constexpr const char* kDefaultPlacement = "DefaultRewardedVideo";
  static constexpr const char* kOverlayName = "SimulatedAd";
  static constexpr const char* kDriverName = "SimulatedAdNetwork";

 private:
  friend class detail::SimulatedAdsDriver;
  friend class detail::SimulatedAdScreen;
  enum class State { Idle, Loading, Available, Showing };

  detail::SimulatedAdsDriver* EnsureDriver();
  void StartLoading();
  void LoadFinished(std::uint64_t generation);
  void CountdownFinished();
  void Close();
  void BuildOverlay();
  void RemoveOverlay();
  void SetState(State s);

  SimulatedAdsSettings settings_;
  std::mt19937 random_;
  State state_ = State::Idle;
  std::uint64_t loadGeneration_ = 0;
  bool rewardPaid_ = false;
  std::string appKey_, userId_, placement_;
  std::vector<std::string> adUnits_;
  bool trackNetworkState_ = true, adaptersDebug_ = false;
  Ref<GameObject> driver_, overlay_, closeButton_, countdown_;
  Lifetime life_;  // read by the behaviours, which may outlive this service
};

}  // namespace engine
