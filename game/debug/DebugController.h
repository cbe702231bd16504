#pragma once
// The testers' debug panel: grants resources and boosters, jumps ahead in
// levels, adds stars, deletes the player's data, switches rewarded ads off and
// on, and says whether the configuration came from the backend in this run.
// It sits on the panel object, which is shown and hidden as a whole; the
// buttons of the scene carry its actions. Nothing of it is on a player's path:
// testers open it with F1 in the window, or with its button, which
// --debug-panels shows (DebugPanelOpener).
#include <optional>
#include <string>
#include <string_view>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"

class DebugController : public engine::Behaviour {
  ENGINE_COMPONENT(DebugController)
 public:
  static inline const std::string ADS_ON_TEXT = "Откл. рекламу";  // shown while ads are on
  static inline const std::string ADS_OFF_TEXT = "Вкл. рекламу";  // shown while ads are off
  static inline const std::string BACKEND_LOADED_TEXT = "Конфиги обновлены с бэкенда";
  static inline const std::string BACKEND_NOT_LOADED_TEXT = "Конфиги не загружены с бэка";
  static inline const std::string NOT_A_NUMBER_TEXT = "Нужно целое число";

  // Scene parts.
  engine::Ref<engine::Text> appVersion;
  engine::Ref<engine::Text> adsButtonText;
  engine::Ref<engine::Text> backendDataTracker;
  engine::Ref<engine::GameObject> adsPanel;
  // The buttons that carry the actions (any may be missing).
  engine::Ref<engine::Button> menuButton;
  engine::Ref<engine::Button> deleteButton;
  engine::Ref<engine::Text> deleteButtonText;
  engine::Ref<engine::Button> resourcesButton;
  engine::Ref<engine::Button> boostersButton;
  engine::Ref<engine::Button> levelButton;
  engine::Ref<engine::Button> starsButton;
  engine::Ref<engine::Button> adsButton;
  engine::Ref<engine::Button> showAdsPanelButton;
  engine::Ref<engine::Button> hideAdsPanelButton;

  bool adsEnabled = true;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

  // Button actions.
  void MenuClick();
  void DeleteClick(engine::Text* buttonText);
  void ResourcesClick();
  void LevelClick();
  void StarsClick();
  void BoostersClick();
  void ToggleAds();
  void ShowAdsPanel();
  void HideAdsPanel();
  // Ad requests by hand are not part of this build: these do nothing.
  void PrefetchRewarded() {}
  void ShowRewarded() {}
  void PrefetchInterstitial() {}
  void ShowInterstitial() {}

  // The level jump of the "LevelScreen" sub-panel, as plain logic: with N the
  // decimal integer typed in (at most the last configured level), levels
  // maxLevel + 1 … N are recorded with 3 stars and no cat, maxLevel becomes N
  // and activeLevel N − 1; with N ≤ maxLevel only activeLevel = maxLevel.
  // False, and nothing changed, when the text is not an integer.
  static bool LevelJump(std::string_view typed);
  // The same jump to level n; returns the level jumped to: n, or the last
  // configured level when n lies beyond it.
  static int LevelJumpTo(int n);
  // The highest level id the configuration holds, 0 when it holds none.
  static int LastLevelId();
  // The star grant of the "StarsScreen" sub-panel: adds the integer typed in
  // to the free stars; false, and nothing changed, when it is not an integer.
  static bool StarGrant(std::string_view typed);
  // A whole decimal integer (surrounding spaces allowed), or none.
  static std::optional<int> ParseInteger(std::string_view typed);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("appVersion", &DebugController::appVersion);
    f("adsButtonText", &DebugController::adsButtonText);
    f("backendDataTracker", &DebugController::backendDataTracker);
    f("adsPanel", &DebugController::adsPanel);
    f("menuButton", &DebugController::menuButton);
    f("deleteButton", &DebugController::deleteButton);
    f("deleteButtonText", &DebugController::deleteButtonText);
    f("resourcesButton", &DebugController::resourcesButton);
    f("boostersButton", &DebugController::boostersButton);
    f("levelButton", &DebugController::levelButton);
    f("starsButton", &DebugController::starsButton);
    f("adsButton", &DebugController::adsButton);
    f("showAdsPanelButton", &DebugController::showAdsPanelButton);
    f("hideAdsPanelButton", &DebugController::hideAdsPanelButton);
  }

 private:
  void InitLevelScreen();
  void InitStarsScreen();
  void InitAdsText();
  void SetBackendDataTracker();
  // Binds one sub-panel's set and back buttons; `apply` runs on the typed text.
  void BindSubPanel(engine::GameObject* screen, bool (*apply)(std::string_view));
  static void OpenSubPanel(engine::GameObject* screen);
  engine::Ref<engine::GameObject> levelScreen_;
  engine::Ref<engine::GameObject> starsScreen_;
};

// Opens the debug panel: F1 in the window toggles it, and its button (hidden
// unless the game was started with --debug-panels) shows it. Sits on an
// object that stays active, above the screen layers.
class DebugPanelOpener : public engine::Behaviour {
  ENGINE_COMPONENT(DebugPanelOpener)
 public:
  engine::Ref<engine::GameObject> panel;
  engine::Ref<engine::Button> openButton;

  void Start() override;
  void Update() override;
  // Shows the button that opens the panel (--debug-panels).
  void ShowButton();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("panel", &DebugPanelOpener::panel);
    f("openButton", &DebugPanelOpener::openButton);
  }

 private:
  void OpenPanel();
};
