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
  int windowW = 720, windowH = 1280;      // window size in window units (points), as the window has it
  int drawableW = 720, drawableH = 1280;  // the pixels of the renderer's output that reach the window (high-DPI aware)
  Viewport viewport{0, 0, 720, 1280};     // inside those pixels
  // The pixels over which SDL normalises a touch (its own idea of the
  // window's size): the drawable, unless the window is smaller than SDL thinks.
  int touchW = 720, touchH = 1280;
  // Rows of the renderer's output above the part that reaches the window
  // (an OpenGL output larger than its window shows its bottom rows).
  int rowsAbove = 0;

  static ScreenMapping For(int windowW, int windowH, int drawableW, int drawableH);
  bool operator==(const ScreenMapping&) const = default;

  // The viewport in the renderer's output, where the frame is drawn.
  Viewport outputViewport() const { return {viewport.x, viewport.y + rowsAbove, viewport.w, viewport.h}; }

  // A mouse position in window units.
  engine::Vec2 FromWindow(float x, float y) const;
  // A touch position normalised to the window (0..1 each way).
  engine::Vec2 FromNormalized(float nx, float ny) const;
  engine::Vec2 screenSize() const {
    return {static_cast<float>(viewport.w), static_cast<float>(viewport.h)};
  }
};

}  // namespace sdl
