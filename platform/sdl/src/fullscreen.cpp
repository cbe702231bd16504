/*
 * Switches a window to desktop fullscreen and back to its remembered place and size, and measures
 * window and output for the screen mapping.
 */
#include "platform/sdl/fullscreen.h"

#include "platform/sdl/viewport.h"

namespace sdl {

void FullscreenSwitch::Toggle(SDL_Window* window) {
  if (!on_) {
    SDL_GetWindowPosition(window, &x_, &y_);
    SDL_GetWindowSize(window, &w_, &h_);
    on_ = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return;
  }
  SDL_SetWindowFullscreen(window, 0);
  on_ = false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // SDL may have restored the size already. Zero means that none was recorded.
  if (w_ > 0 && h_ > 0 && (w != w_ || h != h_)) {
    SDL_SetWindowSize(window, w_, h_);
    SDL_SetWindowPosition(window, x_, y_);
  }
}

ScreenMapping CurrentMapping(SDL_Window* window, SDL_Renderer* renderer) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer, &dw, &dh) != 0) {
    dw = ww;
    dh = wh;
  }
  return ScreenMapping::For(ww, wh, dw, dh);
}

}  // namespace sdl
