// The window system's own word for a window's size. Only X11 can be asked
// here; SDL_syswm.h brings in Xlib's headers, whose macros stay in this file.
#include <SDL.h>
#include <SDL_syswm.h>

#include "platform/sdl/fullscreen.h"

namespace sdl {

std::optional<WindowSize> SystemWindowSize(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(KP_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
  ::Window root = 0;
  int x = 0, y = 0;
  unsigned int w = 0, h = 0, border = 0, depth = 0;
  // One round trip to the X server, and only while the window is in full screen.
  if (!XGetGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
    return std::nullopt;
  return WindowSize{static_cast<int>(w), static_cast<int>(h)};
#else
  (void)window;
  return std::nullopt;
#endif
}

}  // namespace sdl
