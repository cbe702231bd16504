#pragma once
// The channels through which screens ask ScreenManager to switch layers.
//
// A class of static channels, never instantiated. Raising a channel runs
// every handler at once, in subscription order; with no handler it does
// nothing. A switch is two requests, hide the current layer and show the
// next, with equal delays; for a switch the player should not see, both use
// Layers::SPLASH_SCREEN_DELAY and a raise of OnSplashScreenNeeded follows
// them (ScreenSwitch.h).
#include "engine/core/channel.h"
#include "game/common/Layers.h"
#include "game/common/ScreenManagerParamsModel.h"

class ScreenManagerEventManager {
 public:
  ScreenManagerEventManager() = delete;

  // (layer, layerParams): show or hide one layer.
  static inline engine::Channel<Layer, ScreenManagerParamsModel> OnScreenLayerUpdate;
  // (layerParams): show again the layer most recently asked to hide.
  static inline engine::Channel<ScreenManagerParamsModel> OnReturnToLastLayer;
  // Shows the splash cover.
  static inline engine::Channel<> OnSplashScreenNeeded;
  // (layerToHide, layerToShow): kept for the channel set; the switcher ignores it.
  static inline engine::Channel<int, int> OnNeedToChangeLayers;
};
