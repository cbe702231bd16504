#pragma once
// The parameters of one layer request: how long to wait, show or hide, and a
// z index that travels with the request (no operation of the switcher reads it).
//
// Requests carry their parameters by value, so every pending update keeps its
// own copy and a caller can never change a request after raising it.
#include <optional>

#include "game/common/RoundOutcome.h"

class ScreenManagerParamsModel {
 public:
  ScreenManagerParamsModel() = default;
  ScreenManagerParamsModel(float delay, bool active, int z = 0) : delaySeconds(delay), isActive(active), zIndex(z) {}

  // Seconds of game time before the change takes effect; 0 or less: at once.
  float delaySeconds = 0;
  // True shows the layer, false hides it.
  bool isActive = false;
  int zIndex = 0;
  // With a request that shows the result layer: the round's outcome it shows.
  std::optional<RoundOutcome> roundOutcome;
};
