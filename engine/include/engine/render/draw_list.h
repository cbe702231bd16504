#pragma once
// The order in which the live tree is drawn and hit: depth first, later
// siblings above earlier ones; subtrees whose Canvas overrides sorting come
// after everything else, by sorting order. Each entry carries the opacity of
// its CanvasGroups and the clip rectangle of its masks.
#include <vector>

#include "engine/core/math.h"

namespace engine {

class GameObject;
class Scene;

struct DrawItem {
  GameObject* object;
  float alpha;        // product of the CanvasGroup alphas above and on it
  bool clipped;       // clip holds the screen rectangle to clip to
  Rect clip;
  bool blocksRaycasts;
  int depth;          // depth in the tree, for debugging and tests
};

void BuildDrawList(Scene& scene, std::vector<DrawItem>& out);

}  // namespace engine
