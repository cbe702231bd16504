/*
 * Drives the rewarded-ad service against a fake ad provider on a headless runner, so that time
 * moves only when a test advances it. A test starts a show as a coroutine, changes the fake's
 * availability or raises its notices, and then reads the result, the fake's record of calls and
 * the analytics events sent. The service is a singleton and is initialised before each test, once
 * the runner exists.
 */
#include "game/stats/AdsService.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/runner.h"
#include "engine/services/ads.h"
#include "engine/services/analytics.h"
#include "game/data/CatsConfig.h"

namespace {

// Writes the result only when the task finishes, so an empty optional means still waiting, which
// differs from a finished false.
engine::Task<> Capture(engine::Task<bool> task, std::optional<bool>* out) {
  bool shown = co_await task;
  *out = shown;
}

struct RewardedAds : ::testing::Test {
  std::shared_ptr<engine::FakeAds> fake = std::make_shared<engine::FakeAds>();
  // `fake` must be declared above the runner: members are built in order, and this initialiser
  // already reads it.
  engine::HeadlessRunner runner{[this] {
    engine::Runtime::Options o;
    o.services.ads = fake;
    return o;
  }()};
  AdsService& ads = AdsService::Instance();
  std::optional<bool> result;

  void SetUp() override { ads.Init(); }
  void Show() { engine::Spawn(Capture(ads.Show(""), &result)); }
  int Sent(const std::string& name) {
    int n = 0;
    for (auto& e : static_cast<engine::RecordingAnalytics&>(*runner.runtime().services().analytics).events)
      n += e.name == "ads" && e.params.Get(name) != nullptr;
    return n;
  }
};

TEST_F(RewardedAds, InitPreparesTheServiceOnce) {
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"Init", "ValidateIntegration", "SetUserId",
                                                   "ShouldTrackNetworkState", "SetAdaptersDebug"}));
  EXPECT_EQ(fake->initKey, CatsConfig::App::ADS_APP_KEY());
  EXPECT_EQ(fake->initUnits, std::vector<std::string>{"rewardedvideo"});
  EXPECT_EQ(fake->userId, "test-device");
  EXPECT_FALSE(fake->trackNetwork);
  EXPECT_FALSE(fake->adaptersDebug);
  // A second Init does not hear every notice twice.
  ads.Init();
  fake->onOpened.Raise();
  EXPECT_EQ(Sent("ironsource_rewarded_show_success"), 1);
}

// One check at once and one after each of the 50 waits of 0.2 s make 51 checks over 10 s, so at
// 9.9 s there is no result yet.
TEST_F(RewardedAds, WithNoAdEverAvailableShowGivesUpAfterFiftyWaits) {
  Show();
  runner.Advance(9.9, 20);
  EXPECT_FALSE(result.has_value());
  EXPECT_TRUE(runner.RunUntil([&] { return result.has_value(); }, 0.5, 20));
  EXPECT_FALSE(*result);
  EXPECT_EQ(fake->availabilityChecks, 51);
  EXPECT_TRUE(fake->shownPlacements.empty());
  EXPECT_EQ(Sent("ironsource_rewarded_show_start"), 1);
}

TEST_F(RewardedAds, AnAvailableAdIsShownAtOnce) {
  fake->available = true;
  Show();
  ASSERT_TRUE(result.has_value());  // before any frame
  EXPECT_TRUE(*result);
  EXPECT_EQ(fake->availabilityChecks, 1);
  EXPECT_EQ(fake->shownPlacements, std::vector<std::string>{""});
}

TEST_F(RewardedAds, AnAdThatArrivesLateIsShownAtTheNextCheck) {
  Show();
  runner.Advance(1.1, 20);
  fake->available = true;
  // Brings the time to 1.25 s, just past the check at 1.2 s.
  runner.Advance(0.15, 20);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_EQ(fake->availabilityChecks, 7);  // at 0, 0.2, ... 1.2 s
}

TEST_F(RewardedAds, FlagsFollowTheNoticesAndOnlyAnOpeningClearsThem) {
  fake->PlayAd(false);
  EXPECT_TRUE(ads.IsClosed());
  EXPECT_FALSE(ads.IsRewarded());

  fake->PlayAd(true);
  EXPECT_TRUE(ads.IsClosed());
  EXPECT_TRUE(ads.IsRewarded());
  fake->onShowFailed.Raise("no fill");
  EXPECT_TRUE(ads.IsClosed());
  EXPECT_TRUE(ads.IsRewarded());

  fake->onOpened.Raise();  // the next ad
  EXPECT_FALSE(ads.IsClosed());
  EXPECT_FALSE(ads.IsRewarded());
  // The three openings are the two played ads and the one raised by hand; the failed show adds
  // none.
  EXPECT_EQ(Sent("ironsource_rewarded_show_success"), 3);
  EXPECT_EQ(Sent("ironsource_rewarded_load_start"), 2);
}

}  // namespace
