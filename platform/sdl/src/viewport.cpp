/*
 * Fits the largest centred 9:16 rectangle into the drawable and converts pointer positions into
 * it. Mouse positions come in window units and touches as fractions of the touch area; both are
 * scaled to drawable pixels, moved to the viewport's corner and flipped so that y grows upwards.
 * Positions outside the viewport are not clamped.
 */
#include "platform/sdl/viewport.h"

namespace sdl {

Viewport ComputeViewport(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Viewport v;
  // Integer arithmetic so the choice between "full width" and "full height"
  // is exact for windows already 9:16.
  if (static_cast<long long>(width) * 16 <= static_cast<long long>(height) * 9) {
    v.w = width;
    v.h = static_cast<int>(static_cast<long long>(width) * 16 / 9);
  } else {
    // A 1920 by 1080 window is wider than 9:16: the height stays 1080, the width is 607 (607.5 cut
    // down) and x becomes 656.
    v.h = height;
    v.w = static_cast<int>(static_cast<long long>(height) * 9 / 16);
  }
  v.x = (width - v.w) / 2;
  v.y = (height - v.h) / 2;
  return v;
}

ScreenMapping ScreenMapping::For(int windowW, int windowH, int drawableW, int drawableH) {
  ScreenMapping m;
  // Without a usable window size the drawable's is taken, which makes the scale in FromWindow 1.
  m.windowW = windowW > 0 ? windowW : drawableW;
  m.windowH = windowH > 0 ? windowH : drawableH;
  m.drawableW = drawableW;
  m.drawableH = drawableH;
  m.touchW = drawableW;
  m.touchH = drawableH;
  m.viewport = ComputeViewport(drawableW, drawableH);
  return m;
}

engine::Vec2 ScreenMapping::FromWindow(float x, float y) const {
  // With a window 400 wide and a drawable 800 wide, sx is 2 and x = 100 becomes pixel 200.
  const float sx = windowW > 0 ? static_cast<float>(drawableW) / static_cast<float>(windowW) : 1.0f;
  const float sy = windowH > 0 ? static_cast<float>(drawableH) / static_cast<float>(windowH) : 1.0f;
  const float px = x * sx - static_cast<float>(viewport.x);
  const float py = y * sy - static_cast<float>(viewport.y);
  return {px, static_cast<float>(viewport.h) - py};
}

engine::Vec2 ScreenMapping::FromNormalized(float nx, float ny) const {
  const float px = nx * static_cast<float>(touchW) - static_cast<float>(viewport.x);
  const float py = ny * static_cast<float>(touchH) - static_cast<float>(viewport.y);
  return {px, static_cast<float>(viewport.h) - py};
}

}  // namespace sdl
