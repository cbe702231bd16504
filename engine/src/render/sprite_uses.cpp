/*
 * Gathers the sprites that the scene and its templates refer to, with the pixel sizes they are
 * drawn at. Both walks share one Collector, so a sprite met many times has a single entry that
 * merges its sizes and whether an active object shows it.
 */
#include "engine/render/sprite_uses.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/anim/skeleton_animation.h"
#include "engine/object/scene.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"

namespace engine {

namespace {

struct Collector {
  std::unordered_map<const Sprite*, std::size_t> index;
  std::vector<SpriteUse> uses;

  // Width and height grow separately: uses of 100x20 and 50x40 give 100x40, though neither use has
  // that size.
  void Note(const Sprite* s, Vec2 px, bool shown) {
    if (!s) return;
    auto [it, fresh] = index.try_emplace(s, uses.size());
    if (fresh) uses.push_back({s, {0, 0}, false, {}});
    SpriteUse& u = uses[it->second];
    u.pixels = {std::max(u.pixels.x, px.x), std::max(u.pixels.y, px.y)};
    u.shown = u.shown || shown;
    const auto near = [&](Vec2 q) { return std::fabs(q.x - px.x) < 1 && std::fabs(q.y - px.y) < 1; };
    if (px.x >= 1 && px.y >= 1 && std::none_of(u.sizes.begin(), u.sizes.end(), near)) {
      // Inserting before the first smaller area keeps the sizes sorted from largest to smallest.
      const auto at = std::find_if(u.sizes.begin(), u.sizes.end(), [&](Vec2 q) { return q.x * q.y < px.x * px.y; });
      u.sizes.insert(at, px);
    }
  }

  // Inactive objects are walked too; their sprites are recorded but not marked as shown.
  void Visit(const GameObject& o, float extraScale) {
    const Affine m = o.transform().LocalToWorld();
    Rect r = o.transform().rect();
    const bool shown = o.activeInHierarchy();
    auto size = [&](const Rect& rc) { return DrawnPixels(m, {rc.width, rc.height}) * extraScale; };
    o.ForEachComponent<Image>([&](Image* img, Component&) {
      if (!img->sprite) return;
      const Rect rc = img->preserveAspect ? FitAspect(r, img->sprite->size()) : r;
      Note(img->sprite.get(), size(rc), shown && img->isActiveAndEnabled());
    });
    o.ForEachComponent<SkeletonAnimation>([&](SkeletonAnimation* fig, Component&) {
      if (!fig->figure) return;
      const Vec2 px = size(r);
      Note(fig->figure->sprite().get(), px, shown);
      // Passing false cannot clear the mark set by the line above, as Note only ever turns it on.
      for (const auto& [name, anim] : fig->figure->animations()) Note(anim.sprite.get(), px, false);
    });
    for (std::size_t i = 0; i < o.childCount(); ++i) Visit(*o.GetChild(i), extraScale);
  }
};

}  // namespace

// Measures the transformed edges as vectors, so position has no effect and rotation does not
// change the result.
Vec2 DrawnPixels(const Affine& m, Vec2 size) {
  return {m.ApplyVector({size.x, 0}).Length(), m.ApplyVector({0, size.y}).Length()};
}

Rect FitAspect(const Rect& r, Vec2 natural) {
  if (natural.x <= 0 || natural.y <= 0 || r.width <= 0 || r.height <= 0) return r;
  // The smaller ratio fits both sides: 200x100 in a 100x100 rectangle gives k = 0.5, so 100x50,
  // centred.
  const float k = std::min(r.width / natural.x, r.height / natural.y);
  const Vec2 centre = r.center();
  return Rect{centre.x - natural.x * k / 2, centre.y - natural.y * k / 2, natural.x * k, natural.y * k};
}

std::vector<SpriteUse> CollectSpriteUses(Scene& scene) {
  Collector c;
  c.Visit(scene.root(), 1);
  // Templates sit under a holder of design units; once instantiated under the
  // canvas they are drawn at its scale.
  c.Visit(scene.templates(), scene.canvasScale());
  // A member is not moved implicitly on return, so without the move the vector would be copied.
  return std::move(c.uses);
}

}  // namespace engine
