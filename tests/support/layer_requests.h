/*
 * Ties two static events to one object's lifetime: construction subscribes, destruction
 * unsubscribes, and the handlers in between append lines to a log that a test can compare.
 */
#pragma once
// Records the screen layer requests and splash calls raised while it lives,
// in order, as short lines: "hide 3 +0.75", "show 1 +0.75", "splash".
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/common/ScreenManagerEventManager.h"

namespace test {

struct LayerRequests {
  std::vector<std::string> log;
  LayerRequests() {
    ScreenManagerEventManager::OnScreenLayerUpdate.Subscribe(this, &LayerRequests::Layer);
    ScreenManagerEventManager::OnSplashScreenNeeded.Subscribe(this, &LayerRequests::Splash);
  }
  ~LayerRequests() {
    ScreenManagerEventManager::OnScreenLayerUpdate.Unsubscribe(this, &LayerRequests::Layer);
    ScreenManagerEventManager::OnSplashScreenNeeded.Unsubscribe(this, &LayerRequests::Splash);
  }
  // Subscriptions are made with this object's address, so a copy would not be subscribed itself.
  LayerRequests(const LayerRequests&) = delete;
  LayerRequests& operator=(const LayerRequests&) = delete;
  void Layer(::Layer layer, ScreenManagerParamsModel p) {
    char delay[16];
    // Two decimals are kept, so 0.754 logs as +0.75; the plus is literal, so -0.5 reads +-0.50.
    std::snprintf(delay, sizeof delay, "%.2f", p.delaySeconds);
    log.push_back(std::string(p.isActive ? "show " : "hide ") + std::to_string(LayerIndex(layer)) + " +" + delay);
  }
  void Splash() { log.push_back("splash"); }
  // Leaves the log empty, so the next call returns only later lines.
  std::vector<std::string> Take() { return std::exchange(log, {}); }
};

}  // namespace test
