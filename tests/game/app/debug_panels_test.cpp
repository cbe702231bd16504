// The testers' debug and log panels on the shipped scene, used through their
// keys and buttons as a tester would.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/input_field.h"
#include "game/debug/DebugController.h"
#include "game/debug/LogPanel.h"
#include "game/debug/TesterOptions.h"
#include "game/data/CatsConfig.h"
#include "game/data/CurDeviceWorker.h"
#include "game/app/ConfigRefresh.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/round/game_fixture.h"

namespace {

using engine::GameObject;

// Test fixture that works the panels by scene path. Keys go through PressKey and taps through the
// runner at the object's own position, so a hidden or misplaced button fails here as it would for
// a tester. Progress is read and set through the containers' Instance(), beside the interface,
// which lets a test compare the two.
struct PanelGame : test::Game {
  GameObject* Find(const std::string& path) { return scene().root().Find(path); }
  GameObject* Screen() { return Find("DebugPanel/Screen"); }
  DebugController* debug() { return Screen()->GetComponent<DebugController>(); }
  void Key(engine::Key k) { PressKey(k); }
  // The ASSERT returns from this helper only, not from the calling test, which runs on. A missing
  // or hidden button therefore shows first as a failure naming its path, then as the failures that
  // follow from the press that never came.
  void TapOn(const std::string& path) {
    GameObject* o = Find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    runner->Tap(o->transform().position());
    // One more frame after the tap, so that what the click changed is in place before the caller
    // looks.
    runner->Step();
  }
  std::string TextOf(const std::string& path) { return Find(path)->GetComponent<engine::Text>()->text; }
  // Types into a sub-panel's field, as the keyboard would, and presses its set button.
  void Enter(const std::string& screen, const std::string& typed) {
    // Only "LevelScreen" maps to the Level button; any other name presses Stars. A third sub-panel
    // needs its own case here.
    TapOn("DebugPanel/Screen/Panel/" + std::string(screen == "LevelScreen" ? "Level" : "Stars"));
    // AppendText names no field, so the sub-panel has to be opened by the tap above first. The
    // frame after it lets the field take the text before the set button is pressed.
    engine::InputField::AppendText(typed);
    runner->Step();
    TapOn("DebugPanel/Screen/" + screen + "/SetButton");
  }
  // maxLevel M with levels 1 … M-1 recorded.
  void ReachLevel(int m) {
    // Each pass plays the highest level and then raises the maximum by way of UpdateMaxLevel. From
    // 1 to m = 7 that is six passes, recording levels 1 to 6. A maximum already at or above m is
    // left alone, and the loop ends only because each pass raises it.
    auto& p = UserCoreProgressContainer::Instance();
    while (p.GetMaxLevel() < m) {
      p.SetNewActiveLevel(p.GetMaxLevel());
      p.UpdateUserLevelProgress(p.GetMaxLevel(), 2, 0);
      p.UpdateMaxLevel(false);
    }
  }
};

TEST(DebugPanel, F1OpensAndClosesItAndItsButtonShowsOnlyForTesters) {
  PanelGame g;
  GameObject* open = g.Find("DebugPanel/OpenButton");
  EXPECT_FALSE(open->activeSelf()) << "nothing of it on a player's path";
  EXPECT_FALSE(g.Find("LogPanel/ToggleButton")->activeSelf());
  // The key works while both buttons are still hidden, so opening the panel does not depend on
  // ShowTesterButtons.
  g.Key(engine::Key::F1);
  ASSERT_TRUE(g.Screen()->activeInHierarchy());
  EXPECT_EQ(g.TextOf("DebugPanel/Screen/Panel/Version"), engine::Services::Current().app->version());
  g.Key(engine::Key::F1);
  EXPECT_FALSE(g.Screen()->activeSelf());

  // Needed before the taps below, since TapOn demands an object that is active in the hierarchy.
  ShowTesterButtons(g.scene());
  EXPECT_TRUE(g.Find("LogPanel/ToggleButton")->activeSelf());
  g.TapOn("DebugPanel/OpenButton");
  EXPECT_TRUE(g.Screen()->activeSelf());
  g.TapOn("DebugPanel/Screen/Panel/Close");
  EXPECT_FALSE(g.Screen()->activeSelf());
}

// Every case starts from highest level 7 and active level 4. Because the two differ, "5" (active
// level moves to 7) can be told from "-" (active level stays 4). A jump ahead leaves the active
// level one below the new highest: 10 gives 9, and 999 is cut to 150 and gives 149.
TEST(DebugPanel, TheLevelJumpThroughItsScreen) {
  struct Case {
    std::string typed;
    int maxLevel, activeLevel;
    bool closes;
  };
  const Case cases[] = {
      {"10", 10, 9, true},    // levels 8, 9 and 10 get 3 stars
      {"5", 7, 7, true},      // not ahead: only the active level moves to the highest
      {"-", 7, 4, false},     // not a number: nothing changes, the screen says so
      {"999", 150, 149, true} // no further than the last level
  };
  for (const Case& c : cases) {
    PanelGame g;
    g.ReachLevel(7);
    auto& p = UserCoreProgressContainer::Instance();
    p.SetNewActiveLevel(4);
    g.Key(engine::Key::F1);
    g.Enter("LevelScreen", c.typed);
    EXPECT_EQ(p.GetMaxLevel(), c.maxLevel) << c.typed;
    EXPECT_EQ(p.GetActiveLevel(), c.activeLevel) << c.typed;
    EXPECT_EQ(g.Find("DebugPanel/Screen/LevelScreen")->activeSelf(), !c.closes) << c.typed;
    if (!c.closes) {
      EXPECT_EQ(g.TextOf("DebugPanel/Screen/LevelScreen/Hint"), DebugController::NOT_A_NUMBER_TEXT);
    }
    // Checks just the levels the jump itself filled in: 8 to 10 for "10", 8 to 150 for "999", and
    // none where the highest level stays 7. The check after the loop makes sure no record was
    // written past the highest level.
    for (int level = 8; level <= c.maxLevel; ++level) {
      auto record = p.GetLevelProgressById(level);
      ASSERT_TRUE(record) << level;
      EXPECT_EQ(record->stars, 3);
      EXPECT_EQ(record->got_cat, 0);
    }
    EXPECT_FALSE(p.GetLevelProgressById(c.maxLevel + 1));
  }
}

// Unlike the debug panel's jump, which leaves the active level at 149, the start option makes 150
// itself both the highest and the active level, and both the current and the active city follow
// it.
TEST(StartLevel, ALevelPastTheLastOpensTheLastLevel) {
  PanelGame g;
  auto* option = g.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>();
  option->level = 999;
  // The option does its work over several frames; the containers are read only once arranging()
  // has turned false.
  ASSERT_TRUE(g.runner->RunUntil([&] { return !option->arranging(); }, 30));
  auto& p = UserCoreProgressContainer::Instance();
  EXPECT_EQ(p.GetMaxLevel(), 150);
  EXPECT_EQ(p.GetActiveLevel(), 150);
  EXPECT_EQ(p.GetCurCityId(), p.GetCityIdByLevelId(150));
  EXPECT_EQ(p.GetActiveCityId(), p.GetCityIdByLevelId(150));
  g.runner->Advance(1);
  GameObject* round = g.Layer("CoreGameLayer");
  ASSERT_TRUE(round->activeInHierarchy());
  CoreGameController* controller = round->GetComponent<CoreGameController>();
  ASSERT_TRUE(controller->board());
  EXPECT_FALSE(controller->board()->state().cats.empty()) << "the board of level 150";
}

// Blanks around the number and a minus sign are accepted; an empty text, trailing letters and a
// fraction are not. 99999999999 is above 2147483647, the largest 32-bit int, and must give no
// value rather than a wrapped one.
TEST(DebugPanel, OnlyWholeNumbersCount) {
  struct Case {
    const char* typed;
    std::optional<int> value;
  };
  const Case cases[] = {{"12", 12},        {" 12 ", 12},        {"-3", -3},         {"", std::nullopt},
                        {"abc", std::nullopt}, {"7x", std::nullopt}, {"1.5", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(DebugController::ParseInteger(c.typed), c.value) << '"' << c.typed << '"';
  // Nothing changes for a text that is not one.
  PanelGame g;
  const int stars = UserCoreProgressContainer::Instance().GetStarsCount();
  EXPECT_FALSE(DebugController::StarGrant("many"));
  EXPECT_FALSE(DebugController::LevelJump("ten"));
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), stars);
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 1);
}

TEST(DebugPanel, GrantsStarsAndDeletesTheData) {
  PanelGame g;
  auto& res = UserResourcesContainer::Instance();
  auto& boosters = UserBoostersContainer::Instance();
  // The counts are taken before the taps and compared as differences, so the test does not depend
  // on what a new player starts with.
  const int food = res.GetResourceCountById(1), brush = res.GetResourceCountById(2), pill = res.GetResourceCountById(3);
  const int cut = boosters.GetBoostersCountById(1), time = boosters.GetBoostersCountById(2);
  const int stars = UserCoreProgressContainer::Instance().GetStarsCount();
  g.Key(engine::Key::F1);
  g.TapOn("DebugPanel/Screen/Panel/Resources");
  g.TapOn("DebugPanel/Screen/Panel/Boosters");
  EXPECT_EQ(res.GetResourceCountById(1), food + 100);
  EXPECT_EQ(res.GetResourceCountById(2), brush + 100);
  EXPECT_EQ(res.GetResourceCountById(3), pill + 100);
  EXPECT_EQ(boosters.GetBoostersCountById(1), cut + 50);
  EXPECT_EQ(boosters.GetBoostersCountById(2), time + 50);
  g.Enter("StarsScreen", "25");
  EXPECT_EQ(UserCoreProgressContainer::Instance().GetStarsCount(), stars + 25);
  EXPECT_FALSE(g.Find("DebugPanel/Screen/StarsScreen")->activeSelf());

  const auto user = g.dir / "DeviceData" / "user_data.txt";
  g.runner->runtime().NotifyPause(true);  // the player's files are on the device
  ASSERT_TRUE(std::filesystem::exists(user));
  g.TapOn("DebugPanel/Screen/Panel/Delete");
  EXPECT_FALSE(std::filesystem::exists(user));
  EXPECT_TRUE(std::filesystem::exists(g.dir / "DeviceData" / "config_data.txt")) << "the configuration stays";
  // Compares the channels instead of an exact colour, so another shade of green still passes.
  const engine::Color green = g.Find("DebugPanel/Screen/Panel/Delete/Label")->GetComponent<engine::Text>()->color;
  EXPECT_GT(green.g, green.r);
  EXPECT_GT(green.g, green.b);
}

// ADS_ENABLED is static and outlives the fixture, so the second press also puts it back for later
// tests. The label names what the next press will do, not the present state: with ads on it offers
// to turn them off.
TEST(DebugPanel, TheAdsButtonTwiceRestoresAdsAndItsText) {
  PanelGame g;
  ASSERT_TRUE(CatsConfig::App::ADS_ENABLED);
  g.Key(engine::Key::F1);
  g.TapOn("DebugPanel/Screen/Panel/Ads");
  const std::string label = "DebugPanel/Screen/AdsPanel/AdsButton/Label";
  EXPECT_EQ(g.TextOf(label), "Откл. рекламу");
  g.TapOn("DebugPanel/Screen/AdsPanel/AdsButton");
  EXPECT_EQ(g.TextOf(label), "Вкл. рекламу");
  EXPECT_FALSE(CatsConfig::App::ADS_ENABLED);
  g.TapOn("DebugPanel/Screen/AdsPanel/AdsButton");
  EXPECT_EQ(g.TextOf(label), "Откл. рекламу");
  EXPECT_TRUE(CatsConfig::App::ADS_ENABLED);
  g.TapOn("DebugPanel/Screen/AdsPanel/BackButton");
  EXPECT_FALSE(g.Find("DebugPanel/Screen/AdsPanel")->activeSelf());
}

TEST(DebugPanel, TheTrackerSaysWhetherTheConfigurationCameFromTheBackend) {
  PanelGame g;  // the test doubles have no network: the backend is down
  g.runner->Advance(3.0);
  ASSERT_FALSE(ConfigRefresh::backendDataLoaded);
  const std::string tracker = "DebugPanel/Screen/Panel/BackendTracker";
  g.Key(engine::Key::F1);
  EXPECT_EQ(g.TextOf(tracker), "Конфиги не загружены с бэка");
  // Closed and opened again around the change, because the test relies on the tracker's text being
  // current when the panel opens, not on it changing while shown.
  g.Key(engine::Key::F1);
  ConfigRefresh::backendDataLoaded = true;  // as an answer of the backend leaves it
  g.Key(engine::Key::F1);
  EXPECT_EQ(g.TextOf(tracker), "Конфиги обновлены с бэкенда");
}

// Only Error and Log entries reach the text; Assert and Exception are left out just like Warning.
// Each entry begins with an empty line, and only an Error carries its trace: "l.cpp:1" of the
// plain message does not appear.
TEST(LogPanel, ErrorsWithTheirTraceAndPlainMessagesWarningsLeftOut) {
  PanelGame g;
  LogPanel* panel = LogPanel::Instance.get();
  ASSERT_TRUE(panel);
  // The start-up has already written messages of its own, which would break the exact comparison
  // below.
  panel->ClearLogger();
  engine::Log::Write(engine::LogType::Error, "The round has no level 151", "CoreGameController.cpp:92");
  engine::Log::Write(engine::LogType::Warning, "a warning", "w.cpp:1");
  engine::Log::Write(engine::LogType::Assert, "an assertion", "a.cpp:1");
  engine::Log::Write(engine::LogType::Exception, "an exception", "e.cpp:1");
  engine::Log::Write(engine::LogType::Log, "URL: http://127.0.0.1/v1/config", "l.cpp:1");
  EXPECT_EQ(panel->logContent->text,
            "\r\n\r\nError: The round has no level 151\r\nTrace: CoreGameController.cpp:92"
            "\r\n\r\nLog: URL: http://127.0.0.1/v1/config");
}

// At the start `visible` is true although the area is inactive, so it can't be read as the area's
// state; the first toggle must still show the area. Messages are collected while it is hidden.
TEST(LogPanel, TheFirstToggleShowsTheAreaTheNextHidesItClearEmptiesIt) {
  PanelGame g;
  LogPanel* panel = LogPanel::Instance.get();
  GameObject* area = panel->logContext.get();
  EXPECT_FALSE(area->activeSelf());
  EXPECT_TRUE(panel->visible);
  EXPECT_NE(panel->logContent->text.find("Log: "), std::string::npos) << "the start-up's own messages are there";
  ShowTesterButtons(g.scene());
  g.TapOn("LogPanel/ToggleButton");
  EXPECT_TRUE(area->activeSelf());
  g.TapOn("LogPanel/Area/ClearButton");
  EXPECT_EQ(panel->logContent->text, "");
  // Clearing left the area open, so this press hides it. The key carries on from where the button
  // left off: both work the same toggle.
  g.Key(engine::Key::F2);
  EXPECT_FALSE(area->activeSelf());
  g.Key(engine::Key::F2);
  EXPECT_TRUE(area->activeSelf());
}

}  // namespace
