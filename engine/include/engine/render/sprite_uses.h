#pragma once
// Every sprite a scene can draw and the sizes, in screen pixels, at which its
// layout draws it at rest: live objects (shown or hidden), the templates (at
// the canvas scale they take once instantiated) and the figures' animation
// pictures. A renderer prepares these pictures ahead of play (while the
// loading screen shows) instead of on the frame that first needs them, each
// at the sizes it is drawn at.
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Scene;
class Sprite;

struct SpriteUse {
  const Sprite* sprite = nullptr;
  Vec2 pixels;             // the largest width and height it is drawn at
  bool shown = false;      // drawn by an object shown now
  std::vector<Vec2> sizes;  // every size it is drawn at (whole pixels apart), largest first
};

std::vector<SpriteUse> CollectSpriteUses(Scene& scene);

// The screen pixels a local `size` rectangle spans under `m` (the length of
// each side): the size a sprite is drawn at, and so the size its picture is
// prepared at. Drawing and preparing must agree on it exactly.
Vec2 DrawnPixels(const Affine& m, Vec2 size);

// Where an image that keeps its sprite's shape draws it in `r`: the largest
// rectangle of the `natural` shape inside `r`, centred. `r` itself when
// either is empty.
Rect FitAspect(const Rect& r, Vec2 natural);

}  // namespace engine
