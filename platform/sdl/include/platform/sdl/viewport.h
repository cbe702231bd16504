#pragma once
// Where the game's portrait screen sits inside a window or an offscreen
// surface, and how window coordinates map onto it.
//
// The game screen is always 9:16: the largest such rectangle that fits the
// drawable, centred; the rest shows as bars. A wider window gets bars left and
// right, a taller one bars above and below, so the 720-unit design width is
// always fully visible.
#include "engine/core/math.h"

namespace sdl {

// A rectangle in drawable pixels, y down, origin top-left (SDL's convention).
struct Viewport {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Viewport&) const = default;
};

// The centred 9:16 viewport inside a drawable of width × height pixels.
Viewport ComputeViewport(int width, int height);

// Maps SDL's event coordinates into the engine's screen: pixels of the
// viewport, y up, origin at its lower-left corner.
struct ScreenMapping {
  int windowW = 720, windowH = 1280;      // window size in SDL's window units (points)
  int drawableW = 720, drawableH = 1280;  // renderer output size in pixels (high-DPI aware)
  Viewport viewport{0, 0, 720, 1280};

  static ScreenMapping For(int windowW, int windowH, int drawableW, int drawableH);

  // A mouse position in window units.
  engine::Vec2 FromWindow(float x, float y) const;
  // A touch position normalised to the window (0..1 each way).
  engine::Vec2 FromNormalized(float nx, float ny) const;
  engine::Vec2 screenSize() const {
    return {static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
  }
};

}  // namespace sdl
