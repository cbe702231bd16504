#pragma once
// F11: desktop full screen on and off. Leaving full screen puts the window
// back at the size (and place) it had before: without a window manager (and
// on some drivers) SDL keeps reporting the full-screen size otherwise, and
// the game would go on drawing at that size inside the smaller window.
#include <SDL.h>

#include "platform/sdl/viewport.h"

namespace sdl {

class FullscreenSwitch {
 public:
  bool on() const { return on_; }
  void Toggle(SDL_Window* window);

 private:
  bool on_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
};

// The mapping of a window and its renderer as they are now.
ScreenMapping CurrentMapping(SDL_Window* window, SDL_Renderer* renderer);

}  // namespace sdl
