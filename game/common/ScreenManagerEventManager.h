#pragma once
// The channels through which screens ask ScreenManager to switch layers.
//
// A class of static channels, never instantiated. Each Trigger… raises its
// channel: every handler runs at once, in subscription order; with no handler
// a trigger does nothing. A switch is two requests, hide the current layer and
// show the next, with equal delays; for a switch the player should not see,
// both use Layers::SPLASH_SCREEN_DELAY and TriggerSplashScreenNeeded
// follows them.
#include "engine/core/channel.h"
#include "game/common/Layers.h"
#include "game/common/ScreenManagerParamsModel.h"

class ScreenManagerEventManager {
 public:
  ScreenManagerEventManager() = delete;

  // (layer, layerParams): show or hide one layer; its raise is
  // TriggerOnScreenLayerUpdate.
  static inline engine::Channel<Layer, ScreenManagerParamsModel> OnScreenLayerUpdate;
  // (layerParams): show again the layer most recently asked to hide.
  static inline engine::Channel<ScreenManagerParamsModel> OnReturnToLastLayer;
  // Shows the splash cover.
  static inline engine::Channel<> OnSplashScreenNeeded;
  // (layerToHide, layerToShow): kept for the channel set; the switcher ignores it.
  static inline engine::Channel<int, int> OnNeedToChangeLayers;

  static void TriggerOnScreenLayerUpdate(Layer layer, ScreenManagerParamsModel layerParams) {
    OnScreenLayerUpdate.Raise(layer, layerParams);
  }
  static void TriggerOnReturnToLastLayer(ScreenManagerParamsModel layerParams) { OnReturnToLastLayer.Raise(layerParams); }
  static void TriggerSplashScreenNeeded() { OnSplashScreenNeeded.Raise(); }
  static void TriggerOnNeedToChangeLayers(int layerToHide, int layerToShow) {
    OnNeedToChangeLayers.Raise(layerToHide, layerToShow);
  }
};
