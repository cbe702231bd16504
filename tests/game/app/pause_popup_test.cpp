// The pause popup over a round of the shipped scene, and the back key on
// every screen that has (or lacks) a back or pause button.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/ui/image.h"
#include "game/core/PausePopupController.h"
#include "game/audio/AudioManager.h"
#include "game/core/TimerLogicHandler.h"
#include "../map/screens_fixture.h"

namespace {

struct Round : test::Screens {
  CoreGameController* round = nullptr;
  PausePopupController* popup = nullptr;
  // A round of `level` past its countdown, the highest level being `maxLevel`.
  void Play(int level, int maxLevel) {
    test::SetStanding(test::Standing().Stars(std::vector<int>(static_cast<std::size_t>(maxLevel - 1), 3))
                          .MaxLevel(maxLevel).ActiveLevel(level));
    round = OpenRound(level, maxLevel);
    runner->Advance(4);
    popup = round->gameObject().GetComponentInChildren<PausePopupController>(true);
  }
  void Pause() { Tap(round->timerPauseButton->gameObject()); }
  bool TimerPaused() { return TimerLogicHandler::Instance && TimerLogicHandler::Instance->IsTimerPaused(); }
  void PressBack() { PressKey(engine::Key::Escape); }
};

TEST(PausePopup, TheMapButtonOnlyPastLevelFour) {
  for (int maxLevel : {4, 5}) {
    Round g;
    g.Play(3, maxLevel);
    g.popup->gameObject().SetActive(true);  // as the round's pause button does
    EXPECT_EQ(g.Shown(g.popup->mapButton), maxLevel > 4) << "highest level " << maxLevel;
    EXPECT_TRUE(g.Shown(g.popup->reloadButton));
    EXPECT_TRUE(g.Shown(g.popup->soundButton));
  }
}

// Levels 1 to 3 teach the game with no timer and no pause button: the back
// key has nothing to do there, and the round goes on.
TEST(PausePopup, TheBackKeyDoesNothingOnTheFirstLevelsWhichHaveNoPauseButton) {
  for (int level : {2, 3}) {
    Round g;
    g.Play(level, level);
    ASSERT_FALSE(g.Shown(g.round->timerPauseButton)) << level;
    g.PressBack();
    g.runner->Advance(1);
    EXPECT_FALSE(g.popup && g.popup->IsShown()) << level;
    EXPECT_TRUE(g.Visible("CoreGameLayer")) << level;
  }
}

TEST(PausePopup, PausedTwiceThenTheMapButtonSwitchesOnceAndCountsOnce) {
  Round g;
  g.Play(6, 6);
  g.Pause();
  ASSERT_TRUE(g.popup->IsShown());
  EXPECT_TRUE(g.TimerPaused());
  // While the popup is up nothing unpauses the timer; its play button does.
  TimerLogicHandler::Instance->SetPause(false);
  EXPECT_TRUE(g.TimerPaused());
  g.Tap(g.popup->playButton);
  EXPECT_FALSE(g.popup->IsShown());
  EXPECT_FALSE(g.TimerPaused());
  g.Pause();
  ASSERT_TRUE(g.popup->IsShown());
  EXPECT_EQ(g.popup->mapButton->onClick.ListenerCount(), 1u);
  g.Tap(g.popup->mapButton);
  EXPECT_TRUE(g.SplashUp());
  g.PastSplash();
  EXPECT_TRUE(g.Visible("MapLayer"));
  EXPECT_FALSE(g.Visible("CoreGameLayer"));
  EXPECT_FALSE(g.popup->gameObject().activeSelf()) << "closed behind the splash";
  EXPECT_EQ(test::Count("progress_map_from_pause"), 1);
  EXPECT_EQ(test::Count("progress_pause_opened"), 2);
}

// The restart takes the old round away and starts the new one in the same
// frame, its countdown covering the board: no frame without the round.
TEST(PausePopup, RestartStartsTheRoundAgainInTheFrameOfTheTapUnderItsCountdownWithoutThePopup) {
  for (int level : {6, 4}) {
    Round g;
    g.Play(level, level);
    g.PassTimerTutorial(g.round);
    g.Pause();
    ASSERT_TRUE(g.popup->IsShown()) << level;
    g.TakeEvents();
    g.Tap(g.popup->reloadButton);  // the tap is taken at the start of this frame
    const char* layer = level == 4 ? "TutorialTimerLayer" : "CoreGameLayer";
    EXPECT_TRUE(g.Visible(layer)) << level;
    EXPECT_FALSE(g.popup->gameObject().activeSelf()) << level;
    EXPECT_TRUE(g.round->countdownRunning()) << level << ": the round starts again from its beginning";
    EXPECT_TRUE(g.round->boardCovered()) << level;
    for (int frame = 0; frame < 30; ++frame) {
      g.runner->Step();
      ASSERT_TRUE(g.Visible(layer)) << level << ", frame " << frame;
    }
    EXPECT_EQ(test::Count("progress_level_rerun_from_pause"), 1) << level;
    EXPECT_EQ(test::Count("progress_pause_opened"), 1) << level << ": the popup was not shown again on the way";
  }
}

TEST(PausePopup, TheSoundButtonChangesThePopupAndEveryShownSoundButtonTogether) {
  Round g;
  g.Play(6, 6);
  // Another sound button on screen, as screens place them.
  engine::GameObject& other = g.scene().CreateObject("OtherSoundButton");
  other.AddComponent<engine::Image>();
  other.AddComponent<engine::Button>();
  auto* controller = other.AddComponent<SoundController>();
  controller->spriteOn = g.popup->spriteVolumeOn;
  controller->spriteOff = g.popup->spriteVolumeOff;
  other.SetActive(false);
  other.SetActive(true);
  g.Pause();
  auto* popupPicture = g.popup->volumeImage.get();
  auto* otherPicture = other.GetComponent<engine::Image>();
  ASSERT_EQ(popupPicture->sprite, g.popup->spriteVolumeOn);
  g.Tap(g.popup->soundButton);
  EXPECT_FALSE(UserContainer::Instance().GetSound());
  EXPECT_EQ(popupPicture->sprite, g.popup->spriteVolumeOff);
  EXPECT_EQ(otherPicture->sprite, g.popup->spriteVolumeOff);
  g.Tap(g.popup->soundButton);
  EXPECT_TRUE(UserContainer::Instance().GetSound());
  EXPECT_EQ(popupPicture->sprite, g.popup->spriteVolumeOn);
  EXPECT_EQ(otherPicture->sprite, g.popup->spriteVolumeOn);
}

TEST(BackKey, DoesWhatTheScreensBackOrPauseButtonDoes) {
  {  // a round: pauses; with the popup up: closes it, once per press
    Round g;
    g.Play(6, 6);
    g.PressBack();
    EXPECT_TRUE(g.popup->IsShown());
    EXPECT_TRUE(g.TimerPaused());
    g.PressBack();
    EXPECT_FALSE(g.popup->IsShown());
    EXPECT_FALSE(g.TimerPaused());
    EXPECT_EQ(test::Count("progress_pause_opened"), 1);
  }
  {  // the map: to the lobby
    test::Screens g;
    test::SetStanding(test::Standing().MaxLevel(7).ActiveLevel(7));
    g.OpenMap(1);
    engine::Input::Get().QueueKey(engine::Key::Back, true);  // the phone's back key
    g.runner->Step();
    g.PastSplash();
    EXPECT_TRUE(g.Visible("LobbyLayer"));
    EXPECT_FALSE(g.Visible("MapLayer"));
    // The lobby has no back button: the key does nothing.
    g.TakeEvents();
    engine::Input::Get().QueueKey(engine::Key::Escape, true);
    g.runner->Step();
    g.runner->Advance(2);
    EXPECT_TRUE(g.Visible("LobbyLayer"));
    EXPECT_FALSE(g.SplashUp());
    EXPECT_TRUE(g.TakeEvents().empty());
  }
  {  // under the splash nothing answers
    test::Screens g;
    test::SetStanding(test::Standing().MaxLevel(7).ActiveLevel(7));
    MapScreen* map = g.OpenMap(1);
    g.Tap(map->ShelterBtn);
    ASSERT_TRUE(g.SplashUp());
    engine::Input::Get().QueueKey(engine::Key::Escape, true);
    g.runner->Step();
    g.PastSplash();
    EXPECT_TRUE(g.Visible("ShelterLayer"));
    EXPECT_FALSE(g.Visible("LobbyLayer"));
    // In the shelter's list: back, as its back button goes (to the map).
    g.runner->Advance(0.5);
    engine::Input::Get().QueueKey(engine::Key::Escape, true);
    g.runner->Step();
    g.PastSplash();
    EXPECT_TRUE(g.Visible("MapLayer"));
    EXPECT_FALSE(g.Visible("ShelterLayer"));
  }
}

}  // namespace
