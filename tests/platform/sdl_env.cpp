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

// SDL's X11 driver (the full-screen test on its own Xvfb) opens libdbus, which
// keeps allocations of its own for the life of the process: SDL 2.26 never
// shuts it down. Not ours to free, so the leak checker of sanitizer builds
// leaves them out.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
