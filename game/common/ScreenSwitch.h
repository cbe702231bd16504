#pragma once
// A screen switch as the screens raise it: hide one layer, show another, each
// after its own delay, then (for a switch the player should not see) the splash.
#include "game/common/Layers.h"
#include "game/common/ScreenManagerEventManager.h"

inline void SwitchLayers(Layer layerToHide, float hideDelay, Layer layerToShow, float showDelay, bool splash) {
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(layerToHide, ScreenManagerParamsModel(hideDelay, false));
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(layerToShow, ScreenManagerParamsModel(showDelay, true));
  if (splash) ScreenManagerEventManager::OnSplashScreenNeeded.Raise();
}

// The round's switch to the result layer, which is handed the round's outcome.
inline void SwitchToResult(Layer roundLayer, float delay, const RoundOutcome& outcome) {
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(roundLayer, ScreenManagerParamsModel(delay, false));
  ScreenManagerParamsModel show(delay, true);
  show.roundOutcome = outcome;
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Victory, show);
}

// The usual switch under the splash: both halves after SPLASH_SCREEN_DELAY.
inline void SwitchLayersUnderSplash(Layer layerToHide, Layer layerToShow) {
  SwitchLayers(layerToHide, Layers::SPLASH_SCREEN_DELAY, layerToShow, Layers::SPLASH_SCREEN_DELAY, true);
}
