#pragma once
// Circle and box colliders. Their shape follows the object's world transform:
// offset and size (or radius) in the object's local units, scaled and turned
// with it. Colliders are triggers: overlapping pairs get enter, stay and exit
// on the behaviours of both objects, once per fixed step. Any enabled collider
// on an active object takes part; a radius of 0 touches nothing.
#include <array>
#include <cstdint>

#include "engine/input/pointer.h"
#include "engine/object/component.h"

namespace engine {

class Collider2D : public Behaviour, public IRaycastTarget {
 public:
  Vec2 offset{0, 0};
  bool raycastTarget = true;  // the pointer can hit it (board objects)

  std::uint64_t id() const { return id_; }
  bool IsRaycastHit(Vec2 screenPoint) const override { return raycastTarget && isActiveAndEnabled() && OverlapPoint(screenPoint); }
  virtual bool OverlapPoint(Vec2 world) const = 0;
  // World-space bounding box (lower-left, upper-right).
  virtual void WorldBounds(Vec2& lo, Vec2& hi) const = 0;

  void OnEnable() override;
  void OnDisable() override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("offset", &Collider2D::offset);
    f("raycastTarget", &Collider2D::raycastTarget);
  }

 private:
  friend class Physics2D;
  std::uint64_t id_ = 0;
};

class CircleCollider2D : public Collider2D {
  ENGINE_COMPONENT(CircleCollider2D)
 public:
  float radius = 50;
  // World centre and radius (radius scaled by the larger world scale axis).
  Vec2 WorldCenter() const;
  float WorldRadius() const;
  bool OverlapPoint(Vec2 world) const override;
  void WorldBounds(Vec2& lo, Vec2& hi) const override;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    Collider2D::Describe(f);
    f("radius", &CircleCollider2D::radius);
  }
};

class BoxCollider2D : public Collider2D {
  ENGINE_COMPONENT(BoxCollider2D)
 public:
  Vec2 size{100, 100};
  // Corners in world space (counterclockwise).
  std::array<Vec2, 4> WorldCorners() const;
  bool OverlapPoint(Vec2 world) const override;
  void WorldBounds(Vec2& lo, Vec2& hi) const override;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    Collider2D::Describe(f);
    f("size", &BoxCollider2D::size);
  }
};

// A body marker: kinematic bodies are moved only by scripts. Contacts do not
// depend on it; it is kept for the scenes that give objects one.
class Rigidbody2D : public Behaviour {
  ENGINE_COMPONENT(Rigidbody2D)
 public:
  bool isKinematic = true;
  float gravityScale = 0;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("isKinematic", &Rigidbody2D::isKinematic);
    f("gravityScale", &Rigidbody2D::gravityScale);
  }
};

}  // namespace engine
