#include "game/core/PausePopupController.h"

#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/GameEventsManager.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/core/TimerLogicHandler.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/StatisticsIncrementsCats.h"

void PausePopupController::OnEnable() {
  // A popup held but hidden (another round layer's) gives way to the one shown.
  if (!Instance || !Instance->IsShown()) Instance = this;
  // Counts the pause.
  StatisticsIncrementsCats::Instance().IncrementProgressPauseOpened();
  // Follows the sound switch while shown.
  GameEventsManager::OnSoundChanged.Subscribe(this, &PausePopupController::OnSoundChanged);
  // One handler per button, bound again on every showing.
  HandleButtons();
}

void PausePopupController::OnDisable() {
  GameEventsManager::OnSoundChanged.Unsubscribe(this, &PausePopupController::OnSoundChanged);
}

void PausePopupController::HandleButtons() {
  BindOnly(reloadButton.get(), this, &PausePopupController::ReloadGame);
  BindOnly(mapButton.get(), this, &PausePopupController::ScreenManagerToMap);
  BindOnly(soundButton.get(), this, &PausePopupController::ToggleSound);
  BindOnly(closeButton.get(), this, &PausePopupController::OnCloseButton);
  BindOnly(playButton.get(), this, &PausePopupController::Close);
  if (mapButton) mapButton->gameObject().SetActive(player().progress.GetMaxLevel() > MAP_BUTTON_AFTER_LEVEL);
  OnSoundChanged(player().user.GetSound());
}

void PausePopupController::OnSoundChanged(bool isActive) {
  if (volumeImage) volumeImage->sprite = isActive ? spriteVolumeOn : spriteVolumeOff;
}

void PausePopupController::ToggleSound() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  AudioManager::Instance().ToggleSound();
}

void PausePopupController::ReloadGame() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  StatisticsIncrementsCats::Instance().IncrementProgressLevelRerunFromPause();
  // Hidden and shown again in this same frame, the round starts from its
  // beginning with its countdown already covering the board: the frame that
  // takes the old round away shows the new one's cover, never an empty screen.
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, false));
  ShowCore();
}

void PausePopupController::ShowCore() {
  // The popup goes first, while its layer is hidden, so that showing the
  // layer does not show the popup again for an instant (a second "pause
  // opened" and a refused unpause of the new round's timer).
  gameObject().SetActive(false);
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, true));
}

void PausePopupController::ScreenManagerToMap() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  StatisticsIncrementsCats::Instance().IncrementProgressMapFromPause();
  SwitchLayersUnderSplash(Layer::CoreGame, Layer::Map);
  engine::Ref<PausePopupController> self(this);
  Invoke(
      [self] {
        if (PausePopupController* p = self.get()) p->Close();
      },
      Layers::SPLASH_SCREEN_DELAY, "Close");
}

void PausePopupController::OnCloseButton() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::ROUND_BUTTON);
  Close();
}

void PausePopupController::Close() {
  gameObject().SetActive(false);
  if (TimerLogicHandler::Instance) TimerLogicHandler::Instance->SetPause(false);
}
