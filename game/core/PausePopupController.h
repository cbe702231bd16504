#pragma once
// The pause popup over a running round: resumes the round, restarts it, leads
// to the map (for players past level 4) and switches the sound. The round's
// pause button shows it (and pauses the timer); its own buttons hide it. The
// round's timer refuses to unpause while the popup is shown (HoldsPause).
#include <memory>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/res/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/data/Session.h"

class PausePopupController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(PausePopupController)
 public:
  // The popup the round's timer asks: the first one shown, and later the one
  // being shown whenever the one held is not (each round layer has its own).
  static inline engine::Ref<PausePopupController> Instance;
  // The map button appears only past this level.
  static constexpr int MAP_BUTTON_AFTER_LEVEL = 4;

  engine::Ref<engine::Button> reloadButton;
  engine::Ref<engine::Button> soundButton;
  engine::Ref<engine::Button> mapButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> playButton;
  std::shared_ptr<engine::Sprite> spriteVolumeOn;
  std::shared_ptr<engine::Sprite> spriteVolumeOff;
  engine::Ref<engine::Image> volumeImage;

  void OnEnable() override;
  void OnDisable() override;
  bool IsShown() const { return gameObject().activeInHierarchy(); }
  // The popup's rule for the round's timer: no unpause while a popup is shown.
  static bool HoldsPause() {
    const PausePopupController* popup = Instance.get();
    return popup && popup->IsShown();
  }

  void HandleButtons();
  void OnSoundChanged(bool isActive);
  void ToggleSound();
  // Restarts the round: its layer hidden and, in the same frame, shown again
  // through ShowCore.
  void ReloadGame();
  void ShowCore();
  void ScreenManagerToMap();
  // Hides the popup, then lets the round's timer run again.
  void Close();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("reloadButton", &PausePopupController::reloadButton);
    f("soundButton", &PausePopupController::soundButton);
    f("mapButton", &PausePopupController::mapButton);
    f("closeButton", &PausePopupController::closeButton);
    f("playButton", &PausePopupController::playButton);
    f("spriteVolumeOn", &PausePopupController::spriteVolumeOn);
    f("spriteVolumeOff", &PausePopupController::spriteVolumeOff);
    f("volumeImage", &PausePopupController::volumeImage);
  }

 private:
  void OnCloseButton();
};
