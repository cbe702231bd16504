/*
 * Lays out a rectangle from its parent's by anchors, pivot and size, and maps it to world space.
 * Sizes and positions both start from the parent's rect(), which asks its own parent in turn, up
 * to an object without one, where the design size is used. Results are computed on each call, so a
 * changed ancestor shows at once.
 */
#include "engine/object/rect_transform.h"

#include "engine/object/game_object.h"
#include "engine/object/scene.h"

namespace engine {

namespace {
// The parent's rectangle in the parent's local space.
Rect ParentRect(const GameObject& o) {
  if (const GameObject* p = o.parent()) return p->transform().rect();
  return Rect{0, 0, Scene::kDesignWidth, Scene::kDesignHeight};
}
}  // namespace

Rect RectTransform::rect() const {
  Rect pr = ParentRect(*owner_);
  // Spread anchors stretch with the parent: width 800, anchors 0.25 and 0.75 and sizeDelta 20 give
  // 400 + 20 = 420. With equal anchors sizeDelta is the size itself.
  Vec2 size{pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x, pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
  // The pivot is the local origin: width 420 and pivot 0.5 put the left edge at -210.
  return Rect{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::SetSize(Vec2 size) {
  Rect pr = ParentRect(*owner_);
  // Solves rect() for sizeDelta: a wanted 500 where the anchors already span 400 stores 100.
  sizeDelta = {size.x - pr.width * (anchorMax.x - anchorMin.x), size.y - pr.height * (anchorMax.y - anchorMin.y)};
}

Vec2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect(*owner_);
  Vec2 lo{pr.x + pr.width * anchorMin.x, pr.y + pr.height * anchorMin.y};
  Vec2 hi{pr.x + pr.width * anchorMax.x, pr.y + pr.height * anchorMax.y};
  // The pivot's share of the way between the anchors: anchors at -200 and 200 with pivot 0.5 give
  // 0.
  return {lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
}

Vec2 RectTransform::localPosition() const { return AnchorReference() + anchoredPosition; }

void RectTransform::SetLocalPosition(Vec2 p) { anchoredPosition = p - AnchorReference(); }

Affine RectTransform::LocalMatrix() const {
  // The rightmost factor acts first: scale, then rotation, both about the pivot, then the move.
  return Affine::Translate(localPosition()) * Affine::RotateDegrees(localRotation) * Affine::Scale(localScale);
}

Affine RectTransform::LocalToWorld() const {
  Affine m = LocalMatrix();
  for (const GameObject* p = owner_->parent(); p; p = p->parent()) m = p->transform().LocalMatrix() * m;
  return m;
}

Vec2 RectTransform::position() const { return LocalToWorld().Apply({0, 0}); }

void RectTransform::SetPosition(Vec2 world) {
  const GameObject* p = owner_->parent();
  Vec2 local = p ? p->transform().WorldToLocal().Apply(world) : world;
  SetLocalPosition(local);
}

std::array<Vec2, 4> RectTransform::WorldCorners() const {
  Affine m = LocalToWorld();
  Rect r = rect();
  return {m.Apply({r.x, r.y}), m.Apply({r.x, r.y + r.height}), m.Apply({r.x + r.width, r.y + r.height}),
          m.Apply({r.x + r.width, r.y})};
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
  Vec2 local = WorldToLocal().Apply(world);
  return rect().Contains(local);
}

void RectTransform::CopyFrom(const RectTransform& o) {
  anchorMin = o.anchorMin;
  anchorMax = o.anchorMax;
  pivot = o.pivot;
  anchoredPosition = o.anchoredPosition;
  sizeDelta = o.sizeDelta;
  localScale = o.localScale;
  localRotation = o.localRotation;
}

}  // namespace engine
