// Every platform test runs without a display or a sound card: SDL's dummy
// drivers, set before any test touches SDL.
#include <cstdlib>

namespace {
const bool kDummyDrivers = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return true;
}();
}  // namespace
