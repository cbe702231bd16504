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

}  // namespace engine
