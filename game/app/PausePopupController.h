#pragma once
// The pause popup over a running round. The round's timer refuses to unpause
// while the popup is shown. This is the popup's part that the round needs:
// the first popup that is shown becomes Instance; the lobby work fills in
// its buttons.
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"

class PausePopupController : public engine::Behaviour {
  ENGINE_COMPONENT(PausePopupController)
 public:
  static inline engine::Ref<PausePopupController> Instance;
  engine::Ref<engine::Button> playButton;  // closes the popup

  void OnEnable() override {
    if (!Instance) Instance = this;
    if (playButton) {
      playButton->onClick.RemoveAllListeners();
      playButton->onClick.AddListener([this] { Close(); });
    }
  }
  bool IsShown() const { return gameObject().activeInHierarchy(); }
  // Hides the popup, then lets the round's timer run again.
  void Close();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("playButton", &PausePopupController::playButton);
  }
};
