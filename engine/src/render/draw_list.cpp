/*
 * Flattens the scene tree into draw items in paint order: a parent comes before its children, and
 * siblings keep their child order. Builder::Visit passes alpha, clip and raycast state down by
 * value, so a change reaches only the subtree below it. Objects whose canvas overrides sorting are
 * set aside with the state they inherited, then visited after the main walk.
 */
#include "engine/render/draw_list.h"

#include <algorithm>

#include "engine/object/scene.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

struct Deferred {
  GameObject* object;
  float alpha;
  bool clipped;
  Rect clip;
  bool blocks;
  int depth;
  int order;
  std::size_t seq;
};

// Disjoint inputs give a zero size, not a negative one: x spans 0 to 10 and 20 to 30 give x0 = 20,
// x1 = 10, width 0.
Rect Intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The result is axis-aligned, so a rotated mask clips to the box around its corners.
Rect WorldBounds(GameObject& o) {
  auto c = o.transform().WorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

struct Builder {
  std::vector<DrawItem>& out;
  std::vector<Deferred> deferred;

  void Visit(GameObject& o, float alpha, bool clipped, Rect clip, bool blocks, int depth, bool isDeferredRoot) {
    if (!o.activeInHierarchy()) return;
    // isDeferredRoot stops the later visit from deferring the same object again, which would never
    // end.
    if (auto* cv = o.GetComponent<Canvas>(); cv && cv->isActiveAndEnabled() && cv->overrideSorting && !isDeferredRoot) {
      deferred.push_back({&o, alpha, clipped, clip, blocks, depth, cv->sortingOrder, deferred.size()});
      return;
    }
    if (auto* g = o.GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
      alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
      blocks = blocks && g->blocksRaycasts;
    }
    // Pushed before its own mask is applied: a mask clips the children, not the object that
    // carries it.
    out.push_back({&o, alpha, clipped, clip, blocks, depth});
    if (auto* m = o.GetComponent<RectMask2D>(); m && m->isActiveAndEnabled()) {
      Rect b = WorldBounds(o);
      clip = clipped ? Intersect(clip, b) : b;
      clipped = true;
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) Visit(*o.GetChild(i), alpha, clipped, clip, blocks, depth + 1, false);
  }
};

}  // namespace

void BuildDrawList(Scene& scene, std::vector<DrawItem>& out) {
  out.clear();
  Builder b{out, {}};
  GameObject& root = scene.root();
  for (std::size_t i = 0; i < root.childCount(); ++i) b.Visit(*root.GetChild(i), 1, false, {}, true, 0, false);
  // Overrides, by sorting order then by tree order; nested overrides follow.
  std::size_t done = 0;
  while (done < b.deferred.size()) {
    // Visiting appends nested overrides to deferred, so this round works on a copy and leaves them
    // for the next.
    std::vector<Deferred> batch(b.deferred.begin() + static_cast<long>(done), b.deferred.end());
    done = b.deferred.size();
    std::stable_sort(batch.begin(), batch.end(), [](auto& x, auto& y) { return x.order < y.order; });
    for (auto& d : batch) b.Visit(*d.object, d.alpha, d.clipped, d.clip, d.blocks, d.depth, true);
  }
}

}  // namespace engine
