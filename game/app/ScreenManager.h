#pragma once
// The layer switcher: every screen of the game is a full-screen layer of one
// scene, and screens change only by asking this behaviour, through
// ScreenManagerEventManager, to hide one layer and show another, each after an
// optional delay.
//
// A request for LAYER_NAME_CORE_GAME resolves by the active level (level 1 plays
// on the core-tutorial layer, level 4 on the timer-tutorial layer). Every
// request stops the music at once. The result layer's list entry is a template
// that is never shown: each showing makes a fresh copy of it beside the
// template, and hiding destroys that copy. Delayed updates are routines of this
// behaviour; updates with equal delays take effect in the order requested.
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "game/app/ScreenManagerParamsModel.h"

class ScreenManager : public engine::Behaviour {
  ENGINE_COMPONENT(ScreenManager)
 public:
  // Layer indices: positions in screenLayersList.
  static constexpr int LAYER_NAME_LOADING = 0;
  static constexpr int LAYER_NAME_MAP = 1;
  static constexpr int LAYER_NAME_CORE_GAME = 2;
  static constexpr int LAYER_NAME_VICTORY = 3;
  static constexpr int LAYER_NAME_CAT_SHELTER = 4;
  static constexpr int LAYER_NAME_LOBBY = 5;
  static constexpr int LAYER_NAME_TUTORIAL_TIMER = 6;
  static constexpr int LAYER_NAME_TUTORIAL_CORE = 7;
  static constexpr int LAYER_NAME_POLICY = 8;

  // Levels played on the tutorial layers.
  static constexpr int CORE_TUTORIAL_LEVEL = 1;
  static constexpr int TIMER_TUTORIAL_LEVEL = 4;
  // The delay callers give both halves of a switch made under the splash.
  static constexpr float SPLASH_SCREEN_DELAY = 0.75f;

  // Scene content.
  engine::Ref<engine::GameObject> splashScreen;
  std::vector<engine::Ref<engine::GameObject>> screenLayersList;

  // The layer most recently asked to hide, as of the request.
  int lastLayerIndex = LAYER_NAME_MAP;
  // The layer most recently hidden, as of the moment the hide took effect.
  int lastActiveLayer = 0;
  // The layer the player left for the shelter when it was last shown: its back
  // button returns there (the lobby), or to the map from anywhere else.
  int shelterEnteredFrom = LAYER_NAME_MAP;
  // The live copy of the result layer, or none.
  engine::Ref<engine::GameObject> victoryScreen;

  void Awake() override;
  void OnDestroy() override;

  // One show or hide request.
  void OnScreenLayerUpdateHandler(int layerIndex, ScreenManagerParamsModel layerParams);
  // The layer the active level is played on.
  int CoreGameLayer() const;
  // Carries out one request; with a delay of 0 or less it finishes within the call.
  engine::Routine DelayLayerUpdate(int layerIndex, ScreenManagerParamsModel layerParams);
  // Shows again the layer last asked to hide (the stored index, unresolved).
  void OnReturnToLastLayer(ScreenManagerParamsModel layerParams);
  void OnSplashScreenNeeded();
  // Nothing: no screen relies on it.
  void OnNeedToChangeLayers(int layerToHide, int layerToShow);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("splashScreen", &ScreenManager::splashScreen);
    f("screenLayersList", &ScreenManager::screenLayersList);
  }

 private:
  void ApplyLayerUpdate(int layerIndex, const ScreenManagerParamsModel& layerParams);
  void ShowVictoryCopy(engine::GameObject* layerTemplate);
  void HideVictoryCopy();
  void CountShelterEntry();
  bool subscribed_ = false;
};
