#pragma once
// The loading screen (layer Layer::Loading): fills its progress bar in
// steps of 0.1 every 0.1 s with a rotating label, waits for device storage to
// hand over the player's data, then switches to the first playable screen —
// the policy screen until the policy has been accepted, else a round while the
// highest reached level is below 5, else the lobby.
//
// The screen must be shown (and so subscribed) before device storage raises
// OnDataLoaded; it stays subscribed while hidden and lets go only when
// destroyed. Once both the data and the full bar are there, every fixed step
// asks for the switch again until the layer has been hidden; the repeated
// requests name the same layers.
#include <string>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/OrderedDict.h"
#include "game/data/Session.h"

class LoadingController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(LoadingController)
 public:
  // Scene content. The bar's fillAmount is the progress; its start value is the
  // one the scene gives the bar.
  engine::Ref<engine::Image> fill;
  engine::Ref<engine::Text> progressBarLabel;  // optional
  engine::Ref<engine::Button> paw;             // the high-five button, optional
  engine::Ref<engine::GameObject> ellipse;     // shown 1 s after the paw, optional

  bool startDataLoaded = false;
  bool startLoaderFinished = false;
  // Bar thresholds (percent) to label texts (string table keys), walked in insertion order.
  OrderedDict<int, std::string> texts;

  // Seconds between two steps of the bar, and the amount of one step.
  static constexpr float FILL_STEP = 0.1f;
  static constexpr float FILL_STEP_SECONDS = 0.1f;
  // Delay of both halves of the switch away from loading.
  static constexpr float SWITCH_DELAY = 0.5f;
  // Delay between the paw and the ellipse.
  static constexpr float ELLIPSE_DELAY = 1.0f;
  // The highest reached level from which a returning player lands in the lobby.
  static constexpr int LOBBY_FROM_LEVEL = 5;

  LoadingController();

  void OnEnable() override;
  // The loading screen is over: tells the engine (the frame report counts
  // the pictures made after it).
  void OnDisable() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  // Handler of CurDeviceWorkerEventManager::OnDataLoaded; the texts themselves
  // are the data provider's business.
  void OnFinishDataLoaded(const std::string& configData, const std::string& userData, const std::string& coreData,
                          const std::string& catData, const std::string& havenData, const std::string& resourcesData,
                          const std::string& boostersData);
  engine::Routine Fill();
  // Hides loading and shows the next screen, both after SWITCH_DELAY, no splash.
  void ScreenManagerWork();
  // Called by the scene: shows the paw, binds its click, shows the ellipse 1 s later.
  void ShowPaw();
  void SetActiveEllipse();

  // The label for a bar at `percent`: the first threshold above it, or null
  // when none is (the label then keeps its text).
  const std::string* TextFor(int percent) const;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("fill", &LoadingController::fill);
    f("progressBarLabel", &LoadingController::progressBarLabel);
    f("paw", &LoadingController::paw);
    f("ellipse", &LoadingController::ellipse);
    f.Message("ShowPaw", &LoadingController::ShowPaw);
    f.Message("SetActiveEllipse", &LoadingController::SetActiveEllipse);
  }

 private:
  void OnPawClicked();
  bool subscribed_ = false;
};
