/*
 * Checks that a splash request shows the cover object, plays its animation once from the start and
 * hides the object when it ends. The fixture puts a skeleton and the splash controller on one
 * hidden object and gives that object to a switcher; the test raises the event and follows the
 * animation track and the list of completed animations. A separate test sends the end message
 * straight to the events component, with no switcher.
 */
#include "game/app/SplashScreenController.h"

#include <gtest/gtest.h>

#include "engine/anim/figure.h"
#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/app/ScreenManager.h"
#include "game/common/ScreenManagerEventManager.h"

namespace {

constexpr const char* kCover = R"({"animations": {
  "Cover": {"duration": 0.5, "motion": "pulse"},
  "Idle": {"duration": 0.2}}})";

struct SplashScreen : ::testing::Test {
  engine::HeadlessRunner runner;
  engine::GameObject* splash = nullptr;
  engine::SkeletonAnimation* skeleton = nullptr;
  std::vector<std::string> completed;

  void SetUp() override {
    RegisterGameTypes();
    engine::Scene& scene = runner.scene();
    splash = &scene.CreateObject("Splash");
    splash->SetActive(false);
    skeleton = splash->AddComponent<engine::SkeletonAnimation>();
    skeleton->SetFigure(engine::FigureData::Parse(kCover, "figures/cover.json"));
    // The figure's own looping start animation must not outlive the splash's.
    skeleton->animationName = "Idle";
    splash->AddComponent<SplashScreenController>()->animationName = "Cover";
    skeleton->onComplete.Subscribe(this, &SplashScreen::OnComplete);

    engine::GameObject& host = scene.CreateObject("ScreenManager");
    host.SetActive(false);
    host.AddComponent<ScreenManager>()->splashScreen = splash;
    host.SetActive(true);
    runner.Step();
  }
  // Runs before the fixture's members are destroyed, so the skeleton still exists to be
  // unsubscribed from.
  void TearDown() override { skeleton->onComplete.Unsubscribe(this, &SplashScreen::OnComplete); }
  void OnComplete(engine::TrackEntry& e) { completed.push_back(e.animationName()); }
};

TEST_F(SplashScreen, EachShowingPlaysTheCoverOnceAndHidesAtItsEnd) {
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    ScreenManagerEventManager::OnSplashScreenNeeded.Raise();
    ASSERT_TRUE(splash->activeSelf());
    auto entry = skeleton->GetCurrent(0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->animationName(), "Cover");
    EXPECT_FALSE(entry->loop);
    EXPECT_EQ(entry->trackTime(), 0.0f);  // from the start, also on the second showing
    // The cover lasts 0.5 s, so it is still up at 0.45 s and must be gone within the next 0.2 s.
    runner.Advance(0.45);
    EXPECT_TRUE(splash->activeSelf());
    EXPECT_TRUE(runner.RunUntil([&] { return !splash->activeSelf(); }, 0.2));
    runner.Advance(1);  // hidden, nothing more plays
    // After showing n the list holds exactly n covers; a looping cover or a started Idle would
    // have added entries in the extra second.
    EXPECT_EQ(completed, std::vector<std::string>(showing, "Cover"));
  }
}

TEST(SplashAnimationEvents, TheAnimationEndEventHidesItsObject) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  engine::GameObject& splash = runner.scene().CreateObject("Splash");
  splash.AddComponent<SplashScreenAnimationEvents>();
  EXPECT_TRUE(splash.SendMessage("OnAnimationEnd"));
  EXPECT_FALSE(splash.activeSelf());
}

}  // namespace
