// A returning player's way back to the levels through the screens: the bot
// plays a fresh player to level 6 and quits; the next launch opens the lobby,
// the player opens city 1's map, taps the level-6 marker, tries the pause
// popup's sound, restart and map buttons, and plays the level.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/LobbyController.h"
#include "game/app/PausePopupController.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/MapScreen.h"

namespace {

engine::Runtime::Options OptionsFor(const std::filesystem::path& dataDir) {
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dataDir.string());
  return opt;
}

struct Launch {
  engine::HeadlessRunner r;
  explicit Launch(const std::filesystem::path& dir) : r(OptionsFor(dir)) {
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
  }
  engine::GameObject* Layer(const char* name) { return r.scene().root().Find(std::string("Layers/") + name); }
  bool Up(const char* layer) {
    return Layer(layer)->activeSelf() && !r.scene().root().Find("Splash")->activeSelf();
  }
  // Until the layer is up and settled (laid out, the splash gone).
  bool WaitFor(const char* layer) {
    const bool up = r.RunUntil([&] { return Up(layer); }, 10);
    r.Advance(0.2);
    return up;
  }
  void Tap(const engine::GameObject& o) {
    const auto c = o.transform().WorldCorners();
    r.Tap((c[0] + c[2]) * 0.5f);
    r.Step();
  }
};

TEST(ReturningPlayer, FromTheLobbyThroughTheMapToLevelSixAndThePausePopup) {
  auto dir = std::filesystem::temp_directory_path() / ("kp-e2e-lobby-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  {
    Launch first(dir);
    auto* bot = first.r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = 5;
    bot->settings.dragSeconds = 0.2f;
    ASSERT_TRUE(first.r.RunUntil([&] { return first.r.runtime().quitRequested().has_value(); }, 600));
    ASSERT_EQ(*first.r.runtime().quitRequested(), 0);
    ASSERT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 6);
    first.r.runtime().NotifyQuit();
  }
  {
    Launch next(dir);
    ASSERT_TRUE(next.WaitFor("LobbyLayer")) << "past level 4 a launch opens the lobby";
    auto* lobby = next.Layer("LobbyLayer")->GetComponent<LobbyController>();
    auto cards = lobby->citiesScrollContentArea->GetComponentsInChildren<CityCardController>(false);
    ASSERT_FALSE(cards.empty());
    next.Tap(cards[0]->playMapButtonWide->gameObject());
    ASSERT_TRUE(next.WaitFor("MapLayer"));
    auto* map = next.Layer("MapLayer")->GetComponent<MapScreen>();
    EXPECT_EQ(map->CityTitle->text, "Кэттаун");

    engine::GameObject* marker6 = map->CatWrapper->GetChild(5);
    ASSERT_TRUE(marker6->Find("CatCurrentArrow")->activeSelf()) << "level 6 is the current one";
    next.Tap(*marker6);
    ASSERT_TRUE(next.WaitFor("CoreGameLayer"));
    auto* round = next.Layer("CoreGameLayer")->GetComponent<CoreGameController>();
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetActiveLevel(), 6);
    next.r.Advance(4);  // past the countdown
    auto* popup = round->gameObject().GetComponentInChildren<PausePopupController>(true);

    next.Tap(round->timerPauseButton->gameObject());
    ASSERT_TRUE(popup->IsShown());
    next.Tap(popup->soundButton->gameObject());
    EXPECT_FALSE(UserContainer::Instance().GetSound());
    EXPECT_EQ(popup->volumeImage->sprite, popup->spriteVolumeOff);
    next.Tap(popup->soundButton->gameObject());
    EXPECT_TRUE(UserContainer::Instance().GetSound());

    next.Tap(popup->reloadButton->gameObject());
    EXPECT_FALSE(next.Layer("CoreGameLayer")->activeSelf());
    next.r.Advance(0.5);
    EXPECT_TRUE(next.Up("CoreGameLayer"));
    EXPECT_FALSE(popup->IsShown());
    next.r.Advance(4);

    next.Tap(round->timerPauseButton->gameObject());
    ASSERT_TRUE(popup->IsShown());
    ASSERT_TRUE(popup->mapButton->gameObject().activeInHierarchy());
    next.Tap(popup->mapButton->gameObject());
    ASSERT_TRUE(next.WaitFor("MapLayer"));
    EXPECT_FALSE(next.Layer("CoreGameLayer")->activeSelf());

    // Level 6 again from its marker, played to its end through the pointer.
    next.Tap(*map->CatWrapper->GetChild(5));
    ASSERT_TRUE(next.WaitFor("CoreGameLayer"));
    auto* bot = next.r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = 1;
    bot->settings.dragSeconds = 0.2f;
    ASSERT_TRUE(next.r.RunUntil([&] { return next.r.runtime().quitRequested().has_value(); }, 120));
    EXPECT_EQ(*next.r.runtime().quitRequested(), 0);
    EXPECT_TRUE(UserCoreProgressContainer::Instance().GetLevelProgressById(6));
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 7);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
