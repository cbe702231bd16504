#pragma once
// Circle and box colliders. Their shape follows the object's world transform:
// offset and size (or radius) in the object's local units, scaled and turned
// with it. Colliders are triggers: overlapping pairs get enter, stay and exit
// on the behaviours of both objects, once per fixed step. Any enabled collider
// on an active object takes part; a radius of 0 (or a box with a side of 0)
// touches nothing.
#include <array>
#include <cstdint>

#include "engine/input/pointer.h"
#include "engine/object/component.h"

namespace engine {

class Physics2D;

// A collider's shape in world space (screen pixels), as the contact test sees it.
struct WorldShape2D {
  enum class Kind { None, Circle, Box };
  Kind kind = Kind::None;  // None: the shape is empty and touches nothing
  Vec2 center{0, 0};       // circle
  float radius = 0;        // circle
  std::array<Vec2, 4> corners{};  // box: a parallelogram, in local order (-,-) (+,-) (+,+) (-,+)
  bool operator==(const WorldShape2D&) const = default;
};

class Collider2D : public Behaviour, public IRaycastTarget {
 public:
  Vec2 offset{0, 0};
  bool raycastTarget = true;  // the pointer can hit it (board objects)
  // Whether this object's behaviours hear stay events. Enter and exit always
  // come; an object whose behaviours keep their own account of contacts from
  // those (ropes, cat dots) turns stays off, so a lasting contact costs it
  // nothing per step.
  bool stayEvents = true;

  Collider2D() = default;
  ~Collider2D() override;

  // Stable for the collider's life: given when it first takes part in contacts,
  // in that order. Pairs and their events are ordered by it.
  std::uint64_t id() const { return id_; }
  bool IsRaycastHit(Vec2 screenPoint) const override { return raycastTarget && isActiveAndEnabled() && OverlapPoint(screenPoint); }
  virtual bool OverlapPoint(Vec2 world) const = 0;
  // World-space bounding box (lower-left, upper-right).
  virtual void WorldBounds(Vec2& lo, Vec2& hi) const = 0;
  // The shape in world space, from one walk of the transform.
  virtual WorldShape2D WorldShape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("offset", &Collider2D::offset);
    f("raycastTarget", &Collider2D::raycastTarget);
    f("stayEvents", &Collider2D::stayEvents);
  }

 private:
  friend class Physics2D;
  std::uint64_t id_ = 0;
  Physics2D* world_ = nullptr;  // set while registered
  std::int32_t proxy_ = -1;     // broad-phase proxy, -1 when none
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
  WorldShape2D WorldShape() const override;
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
  // Corners in world space: (-,-) (+,-) (+,+) (-,+) of the local box, so
  // counterclockwise unless the transform mirrors.
  std::array<Vec2, 4> WorldCorners() const;
  bool OverlapPoint(Vec2 world) const override;
  void WorldBounds(Vec2& lo, Vec2& hi) const override;
  WorldShape2D WorldShape() const override;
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
