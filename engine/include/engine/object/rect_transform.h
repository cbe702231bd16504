#pragma once
// Every object's placement: anchors (min, max) and pivot in the parent's
// rectangle, anchored position, size delta, local scale and rotation about the
// view axis. The world rectangle follows from the parents; world space is
// screen pixels (the root canvas is scaled by screen width / 720).
#include <array>

#include "engine/core/math.h"

namespace engine {

class GameObject;

class RectTransform {
 public:
  explicit RectTransform(GameObject* owner) : owner_(owner) {}

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};
  Vec2 localScale{1, 1};
  float localRotation = 0;  // degrees, counterclockwise

  GameObject& gameObject() const { return *owner_; }

  // The rectangle in local space, relative to the pivot.
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // Sets sizeDelta so that the rectangle has this size.
  void SetSize(Vec2 size);

  // Position of the pivot in the parent's local space (relative to the parent's pivot).
  Vec2 localPosition() const;
  void SetLocalPosition(Vec2 p);

  Affine LocalMatrix() const;
  Affine LocalToWorld() const;
  Affine WorldToLocal() const { return LocalToWorld().Inverse(); }

  // The pivot in world space (screen pixels).
  Vec2 position() const;
  void SetPosition(Vec2 world);
  float worldRotation() const { return LocalToWorld().RotationDegrees(); }
  Vec2 lossyScale() const { return LocalToWorld().ScaleFactors(); }
  // Corners in world space: lower-left, upper-left, upper-right, lower-right.
  std::array<Vec2, 4> WorldCorners() const;
  bool ContainsWorldPoint(Vec2 world) const;

  // Copies every placement field (used by Instantiate).
  void CopyFrom(const RectTransform& o);

 private:
  Vec2 AnchorReference() const;
  GameObject* owner_;
};

}  // namespace engine
