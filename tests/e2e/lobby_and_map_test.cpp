// A returning player's way back to the levels through the screens: the bot
// plays a fresh player to level 6 and quits; the next launch opens the lobby,
// the player opens city 1's map, taps the level-6 marker, tries the pause
// popup's sound, restart and map buttons, and plays the level.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/LobbyController.h"
#include "game/core/PausePopupController.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/map/CityCardController.h"
#include "game/map/MapScreen.h"
#include "launch.h"

namespace {

using test::Launch;

TEST(ReturningPlayer, FromTheLobbyThroughTheMapToLevelSixAndThePausePopup) {
  const test::DataFolder folder("lobby");
  {
    Launch first(folder);
    first.StartBot(5);
    ASSERT_EQ(first.FinishBot(600), 0);
    ASSERT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 6);
  }
  {
    Launch next(folder);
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
    // The round starts again in the frame of the tap, under its countdown.
    EXPECT_TRUE(next.Layer("CoreGameLayer")->activeSelf());
    EXPECT_TRUE(round->countdownRunning());
    EXPECT_TRUE(round->boardCovered());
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
    next.StartBot(1);
    EXPECT_EQ(next.FinishBot(120), 0);
    EXPECT_TRUE(UserCoreProgressContainer::Instance().GetLevelProgressById(6));
    EXPECT_EQ(UserCoreProgressContainer::Instance().GetMaxLevel(), 7);
  }
}

}  // namespace
