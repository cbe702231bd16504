/*
 * Runs a simulated rewarded-video service in a headless scene, moving time forward and tapping as
 * a player would. An ad goes through loading, showing, a countdown, the reward and a closing tap,
 * after which the next one loads. The service's events are recorded as short strings in one list,
 * so a test can compare their exact order. Reading the list also empties it, so a check covers
 * what has happened since the one before.
 */
#include "engine/services/simulated_ads.h"

#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using engine::GameObject;
using engine::SimulatedAds;
using engine::SimulatedAdsSettings;

namespace {

// Averages two diagonal corners, which gives the middle even when the rectangle is rotated.
engine::Vec2 Centre(const GameObject& o) {
  auto c = o.transform().WorldCorners();
  return (c[0] + c[2]) * 0.5f;
}

// Writes every notice of the service into one list.
struct Notices {
  std::vector<std::string> seen;
  // The callbacks capture this, so the object must not move after construction; Network builds it
  // in place as a member.
  explicit Notices(engine::AdsService& ads) {
    ads.onOpened.Subscribe(this, nullptr, [this] { seen.push_back("opened"); });
    ads.onStarted.Subscribe(this, nullptr, [this] { seen.push_back("started"); });
    ads.onRewarded.Subscribe(this, nullptr, [this](const engine::AdPlacement& p) {
      seen.push_back("rewarded " + p.placementName + " " + p.rewardName + " " + std::to_string(p.rewardAmount));
    });
    ads.onEnded.Subscribe(this, nullptr, [this] { seen.push_back("ended"); });
    ads.onClosed.Subscribe(this, nullptr, [this] { seen.push_back("closed"); });
    ads.onAvailabilityChanged.Subscribe(this, nullptr, [this](bool a) { seen.push_back(a ? "available" : "unavailable"); });
    ads.onShowFailed.Subscribe(this, nullptr, [this](const std::string&) { seen.push_back("failed"); });
  }
  std::vector<std::string> Take() { return std::exchange(seen, {}); }
};

// Member order matters: the runner exists before the service, and the notices subscribe before
// Init runs in the constructor body, so nothing that Init sends is missed. Destruction goes the
// other way, with the runner last.
struct Network {
  engine::HeadlessRunner runner;
  SimulatedAds ads;
  Notices notices{ads};
  explicit Network(SimulatedAdsSettings s) : ads(std::move(s)) { ads.Init("5f3a9c1e", {"rewardedvideo"}); }
};

// Short times for the tests: 2 seconds to load an ad and 3 to watch it. closeEarly makes the close
// button usable during the countdown.
SimulatedAdsSettings Quick(bool closeEarly = false) {
  SimulatedAdsSettings s;
  s.loadDelaySeconds = 2;
  s.countdownSeconds = 3;
  s.closeEarly = closeEarly;
  return s;
}

TEST(SimulatedAds, AvailabilityFollowsTheLoadDelayAndTheFillRate) {
  {
    Network n(Quick());
    n.runner.Advance(1.9, 20);
    EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
    n.runner.Advance(0.2, 20);
    EXPECT_TRUE(n.ads.IsRewardedVideoAvailable());
    EXPECT_EQ(n.notices.Take(), std::vector<std::string>{"available"});
  }
  {
    SimulatedAdsSettings s = Quick();
    // At a rate of 0 no load brings an ad, so after 60 seconds a show still fails and creates no
    // overlay.
    s.fillRate = 0;
    Network n(s);
    n.runner.Advance(60, 20);
    EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
    n.ads.ShowRewardedVideo("");
    EXPECT_EQ(n.notices.Take(), std::vector<std::string>{"failed"});
    EXPECT_EQ(n.ads.overlay(), nullptr);
  }
  {
    // Half the loads come back empty: the ad still arrives, later, at a whole number of delays.
    SimulatedAdsSettings s = Quick();
    s.fillRate = 0.5f;
    // A fixed seed makes the run of empty and filled loads repeat from one test run to the next.
    s.seed = 7;
    Network n(s);
    EXPECT_TRUE(n.runner.RunUntil([&] { return n.ads.IsRewardedVideoAvailable(); }, 200, 20));
  }
}

TEST(SimulatedAds, AWatchedAdPaysAtTheEndOfTheCountdownAndClosesOnATap) {
  Network n(Quick());
  // A button under the overlay, to show that the ad takes every touch.
  GameObject& under = n.runner.scene().CreateObject("Under");
  // Stretched over the whole parent, so a tap that got through the overlay would land on this
  // button wherever it fell.
  under.transform().anchorMin = {0, 0};
  under.transform().anchorMax = {1, 1};
  under.transform().sizeDelta = {0, 0};
  under.AddComponent<engine::Image>();
  int underClicks = 0;
  under.AddComponent<engine::Button>()->onClick.AddListener([&] { ++underClicks; });

  n.runner.Advance(2.1, 20);
  n.notices.Take();
  n.ads.ShowRewardedVideo("");
  // Showing an ad uses it up at once, so "unavailable" comes before "opened".
  EXPECT_EQ(n.notices.Take(), (std::vector<std::string>{"unavailable", "opened", "started"}));
  EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());

  GameObject* overlay = n.ads.overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->parent(), &n.runner.scene().root());
  auto* canvas = overlay->GetComponent<engine::Canvas>();
  ASSERT_NE(canvas, nullptr);
  EXPECT_TRUE(canvas->overrideSorting);
  EXPECT_EQ(overlay->Find("Title")->GetComponent<engine::Text>()->text, "Реклама");
  GameObject* close = n.ads.closeButton();
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeInHierarchy());

  // A reference, not a copy: it follows the label as the countdown changes it, and must not be
  // read after the overlay is gone.
  const std::string& count = n.ads.countdownText()->GetComponent<engine::Text>()->text;
  EXPECT_EQ(count, "3");
  n.runner.Tap(Centre(*close));  // where the close button will be: nothing there yet
  n.runner.Advance(1, 20);
  EXPECT_EQ(count, "2");
  // About 2.95 of the 3 seconds have now passed, so there is no reward yet; the next 0.1 crosses
  // the end.
  n.runner.Advance(1.95, 20);
  EXPECT_TRUE(n.notices.Take().empty());
  n.runner.Advance(0.1, 20);
  EXPECT_EQ(n.notices.Take(), std::vector<std::string>{"rewarded DefaultRewardedVideo reward 1"});
  ASSERT_TRUE(close->activeInHierarchy());

  // A Ref turns false once its object is destroyed, so it can be tested after the tap, when the
  // raw pointer must not be used.
  engine::Ref<GameObject> overlayRef(overlay);
  n.runner.Tap(Centre(*close));
  EXPECT_EQ(n.notices.Take(), (std::vector<std::string>{"ended", "closed"}));
  EXPECT_FALSE(overlayRef);
  EXPECT_EQ(underClicks, 0);

  // The next ad loads after the load delay again.
  n.runner.Advance(1.8, 20);
  // The delay counts from the close, not from the show: the countdown alone took longer than 2
  // seconds and brought no new ad.
  EXPECT_FALSE(n.ads.IsRewardedVideoAvailable());
  n.runner.Advance(0.3, 20);
  EXPECT_TRUE(n.ads.IsRewardedVideoAvailable());
  EXPECT_EQ(n.notices.Take(), std::vector<std::string>{"available"});
}

TEST(SimulatedAds, ClosingEarlyPaysNothing) {
  Network n(Quick(true));
  n.runner.Advance(2.1, 20);
  n.ads.ShowRewardedVideo("booster");
  n.notices.Take();
  GameObject* close = n.ads.closeButton();
  // With closeEarly the button is active as soon as the ad opens, not after the countdown.
  ASSERT_TRUE(close && close->activeInHierarchy());
  n.runner.Advance(1, 20);
  n.runner.Tap(Centre(*close));
  EXPECT_EQ(n.notices.Take(), (std::vector<std::string>{"ended", "closed"}));
  EXPECT_FALSE(n.ads.showing());
  // Five seconds cover both the 2 that were left on the countdown and the 2 of the next load, so a
  // reward still pending would show up in the list.
  n.runner.Advance(5, 20);
  EXPECT_EQ(n.notices.Take(), std::vector<std::string>{"available"});  // the next ad; no late reward
}

}  // namespace
