#pragma once
// A screen switch as the screens raise it: hide one layer, show another, each
// after its own delay, then (for a switch the player should not see) the splash.
#include "game/app/ScreenManager.h"
#include "game/app/ScreenManagerEventManager.h"

inline void SwitchLayers(int layerToHide, float hideDelay, int layerToShow, float showDelay, bool splash) {
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(layerToHide, ScreenManagerParamsModel(hideDelay, false));
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(layerToShow, ScreenManagerParamsModel(showDelay, true));
  if (splash) ScreenManagerEventManager::TriggerSplashScreenNeeded();
}

// The usual switch under the splash: both halves after SPLASH_SCREEN_DELAY.
inline void SwitchLayersUnderSplash(int layerToHide, int layerToShow) {
  SwitchLayers(layerToHide, ScreenManager::SPLASH_SCREEN_DELAY, layerToShow, ScreenManager::SPLASH_SCREEN_DELAY, true);
}
