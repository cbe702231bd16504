/*
 * Switches a window in and out of desktop fullscreen and maps the window to output pixels when the
 * system's window size differs from SDL's. CurrentMapping gathers sizes and renderer kind, and
 * MappingFor does the arithmetic on them.
 */
#include "platform/sdl/fullscreen.h"

#include <algorithm>
#include <cstring>

#include "platform/sdl/viewport.h"

namespace sdl {

void FullscreenSwitch::Toggle(SDL_Window* window) {
  if (!on_) {
    SDL_GetWindowPosition(window, &x_, &y_);
    SDL_GetWindowSize(window, &w_, &h_);
    // A refused switch leaves on_ false, so the next call tries to enter again.
    on_ = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    return;
  }
  SDL_SetWindowFullscreen(window, 0);
  on_ = false;
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  // Size and position are put back only if the window returned with another size; zero sizes are
  // never applied.
  if (w_ > 0 && h_ > 0 && (w != w_ || h != h_)) {
    SDL_SetWindowSize(window, w_, h_);
    SDL_SetWindowPosition(window, x_, y_);
  }
}

ScreenMapping MappingFor(int sdlW, int sdlH, int outputW, int outputH, std::optional<WindowSize> system,
                         ShownRows rows) {
  if (!system || system->w <= 0 || system->h <= 0 || sdlW <= 0 || sdlH <= 0 || outputW <= 0 || outputH <= 0 ||
      (system->w == sdlW && system->h == sdlH))
    return ScreenMapping::For(sdlW, sdlH, outputW, outputH);
  // The output is SDL's idea of the window, in pixels (high-DPI aware): the
  // window's real size takes the same share of it, and never more than all.
  const auto share = [](int output, int real, int reported) {
    return static_cast<int>(std::min<long long>(output, static_cast<long long>(output) * real / reported));
  };
  // With an output 2000 wide, a real width of 900 and a reported 1000, the share is 1800.
  const int shownW = share(outputW, system->w, sdlW), shownH = share(outputH, system->h, sdlH);
  ScreenMapping m = ScreenMapping::For(system->w, system->h, shownW, shownH);
  m.touchW = outputW;
  m.touchH = outputH;
  // For an output 1000 high with 900 shown, Bottom leaves 100 rows above.
  m.rowsAbove = rows == ShownRows::Bottom ? outputH - shownH : 0;
  return m;
}

ScreenMapping CurrentMapping(SDL_Window* window, SDL_Renderer* renderer) {
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window, &ww, &wh);
  if (SDL_GetRendererOutputSize(renderer, &dw, &dh) != 0) {
    dw = ww;
    dh = wh;
  }
  const std::optional<WindowSize> system =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) ? SystemWindowSize(window) : std::nullopt;
  SDL_RendererInfo info;
  const bool surface = SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
  return MappingFor(ww, wh, dw, dh, system, surface ? ShownRows::Top : ShownRows::Bottom);
}

}  // namespace sdl
