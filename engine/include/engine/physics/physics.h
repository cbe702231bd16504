#pragma once
// Trigger contacts between colliders, evaluated once per fixed step.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Collider2D;

class Physics2D {
 public:
  Physics2D();
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // Colliders register while enabled on an active object.
  void Add(Collider2D* c);
  void Remove(Collider2D* c);  // ends its contacts (exit on both sides)

  // Gathers overlapping pairs and sends enter, stay and exit.
  void Step();

  std::size_t ColliderCount() const;
  std::size_t ContactCount() const;

  // Colliders containing a world point, in no particular order.
  std::vector<Collider2D*> OverlapPoint(float x, float y) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
