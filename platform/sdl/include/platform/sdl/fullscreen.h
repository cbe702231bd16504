#pragma once
// F11: desktop full screen on and off, and the size the window really has.
//
// Asked for full screen, SDL takes the display's size as the window's at once
// and reports it from then on; without a window manager (and on some drivers)
// nothing resizes the window, and a frame drawn at the reported size shows
// only in part. So the mapping takes the window system's own word for the
// window's size where it can be asked, and draws into the part that shows.
// Leaving full screen puts the window back at the size (and place) it had
// before, or SDL would go on reporting the full-screen size.
#include <SDL.h>

#include <optional>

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

struct WindowSize {
  int w = 0, h = 0;
  bool operator==(const WindowSize&) const = default;
};

// The window's size as the window system has it (X11: the window's own
// geometry), asked only while SDL has the window in full screen, the one
// state in which SDL sets the size without the window system; none where it
// cannot be asked (other video drivers, the dummy one, the browser).
std::optional<WindowSize> SystemWindowSize(SDL_Window* window);

// Which rows of the renderer's output reach a window smaller than the
// output: a window surface (the software renderer) shows its top rows, an
// OpenGL drawable its bottom rows (its origin is the lower-left corner).
enum class ShownRows { Top, Bottom };

// The mapping of a window SDL reports as sdlW × sdlH with a renderer output
// of outputW × outputH, when the window system has the window at `system`:
// the frame is drawn at the size the window really has, into the part of the
// output that reaches it.
ScreenMapping MappingFor(int sdlW, int sdlH, int outputW, int outputH, std::optional<WindowSize> system,
                         ShownRows rows);

// The mapping of a window and its renderer as they are now.
ScreenMapping CurrentMapping(SDL_Window* window, SDL_Renderer* renderer);

}  // namespace sdl
