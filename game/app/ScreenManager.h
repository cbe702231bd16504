#pragma once
// The layer switcher: every screen of the game is a full-screen layer of one
// scene, and screens change only by asking this behaviour, through
// ScreenManagerEventManager, to hide one layer and show another, each after an
// optional delay.
//
// A request for Layer::CoreGame resolves by the active level (level 1 plays
// on the core-tutorial layer, level 4 on the timer-tutorial layer). Every
// request stops the music at once. The result layer's list entry is a template
// that is never shown: each showing makes a fresh copy of it beside the
// template, and hiding destroys that copy. Delayed updates are routines of this
// behaviour; updates with equal delays take effect in the order requested.
// Every component of a layer that works on the session (SessionUser) is
// handed the session this switcher was given by the start-up: when the
// switcher wakes (so the loading layer, shown by device storage, has it) and
// again before the layer shows.
#include <memory>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "game/common/Layers.h"
#include "game/common/ScreenManagerParamsModel.h"
#include "game/data/Session.h"

class ScreenManager : public engine::Behaviour {
  ENGINE_COMPONENT(ScreenManager)
 public:
  // Scene content.
  engine::Ref<engine::GameObject> splashScreen;
  std::vector<engine::Ref<engine::GameObject>> screenLayersList;

  // The layer most recently asked to hide, as of the request.
  Layer lastLayerIndex = Layer::Map;
  // The layer most recently hidden, as of the moment the hide took effect.
  Layer lastActiveLayer = Layer::Loading;
  // The live copy of the result layer, or none.
  engine::Ref<engine::GameObject> victoryScreen;
  // The run's session, handed by the start-up (GameSession) before any request.
  std::shared_ptr<Session> session;

  void Awake() override;
  void OnDestroy() override;

  // One show or hide request.
  void OnScreenLayerUpdateHandler(Layer layer, ScreenManagerParamsModel layerParams);
  // The layer the active level is played on.
  Layer CoreGameLayer() const;
  // Carries out one request; with a delay of 0 or less it finishes within the call.
  engine::Routine DelayLayerUpdate(Layer layer, ScreenManagerParamsModel layerParams);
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
  void ApplyLayerUpdate(Layer layer, const ScreenManagerParamsModel& layerParams);
  void ShowVictoryCopy(engine::GameObject* layerTemplate, const ScreenManagerParamsModel& layerParams);
  void HideVictoryCopy();
  void CountShelterEntry();
  // Hands the session to every component of `layer` that works on it.
  void HandSession(engine::GameObject& layer) const;
  bool subscribed_ = false;
};
