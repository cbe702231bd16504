#pragma once
// Trigger contacts between colliders, evaluated once per fixed step.
//
// A step takes every registered collider's world shape, gathers candidate
// pairs from bounding boxes, confirms each with an exact circle / oriented-box
// overlap test and compares the result with the previous step's set. While
// there are few colliders every pair is tested; above kTreeThreshold the step
// is incremental: only colliders whose world shape changed since the last step
// are tested again, against a dynamic AABB tree, and a contact between two
// unchanged colliders lasts as it was. So a step costs the shapes it reads and
// the contacts that change, not the contacts that last.
//
// Only then are events sent, in this order: exit for the pairs that ended,
// enter for the new ones, stay for the lasting ones; within each kind by pair
// (lower collider id first), and within a pair to the behaviours of the lower
// id's object first; a stay goes only to the sides whose collider has
// stayEvents set. So after a step every lasting or new contact has been told
// last, and a script that keeps an "in contact" flag reads true whenever
// anything still touches it.
//
// A collider that leaves (its object hidden or destroyed, or the collider
// disabled) ends its contacts at once, with exit on both sides. Events for a
// pair that ended or for an object that is gone are skipped, so handlers may
// hide, destroy or move anything; moves and size changes count from the next
// step.
#include <compare>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Collider2D;
struct WorldShape2D;

// Whether two world shapes overlap, by the exact test a step confirms its
// pairs with (Box2D's circle / polygon overlap). Plain code that lays shapes
// out on its own (the board's core, the level tool) asks this, so that its
// answer is the contacts' answer. An empty or degenerate shape touches nothing.
bool ShapesOverlap(const WorldShape2D& a, const WorldShape2D& b);

// Two overlapping colliders by id, a < b.
struct ContactPair {
  std::uint64_t a = 0, b = 0;
  auto operator<=>(const ContactPair&) const = default;
};

class Physics2D {
 public:
  // Above this many colliders candidate pairs come from the tree: measured
  // with bench/contacts_bench (one shape moving, a level's density), testing
  // every pair is quicker up to about 8 colliders and the tree from 12 on.
  static constexpr std::size_t kTreeThreshold = 10;
  enum class BroadPhase { Auto, AllPairs, Tree };

  Physics2D();
  ~Physics2D();
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;

  // Colliders register while enabled on an active object.
  void Add(Collider2D* c);
  void Remove(Collider2D* c);  // ends its contacts (exit on both sides)

  // Gathers overlapping pairs and sends exit, enter and stay.
  void Step();

  std::size_t ColliderCount() const;
  std::size_t ContactCount() const;
  // The pairs in contact after the last step (or removal), sorted.
  const std::vector<ContactPair>& contacts() const;

  // Which broad phase Step uses (Auto: by the number of colliders).
  void SetBroadPhase(BroadPhase mode);
  BroadPhase broadPhase() const;

  // The pairs overlapping now, sorted, without sending anything. With
  // BroadPhase::AllPairs every pair is tested: the reference the tree is
  // checked and measured against.
  void FindOverlaps(BroadPhase mode, std::vector<ContactPair>& out);

  // Colliders containing a world point, by id.
  std::vector<Collider2D*> OverlapPoint(float x, float y) const;

 private:
  friend class Collider2D;
  void Forget(Collider2D* c);  // drops a collider without sending anything
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
