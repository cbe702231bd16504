/*
 * Models ropes as rotated boxes and cats as circles, and tests a layout for overlaps. RopeBox
 * builds a box already widened by `grow`, the two Overlap functions compare shapes, and
 * CountCollisions and RopeIsClear run them over a layout. No state is kept between calls. Rope
 * ends index `cats` unchecked, so they must be valid.
 */
#include "geometry.h"

#include <algorithm>
#include <cmath>

namespace levelgen {

namespace {

struct Box {
  Point c, u, v;  // centre, unit axis along the rope, unit normal
  double hl = 0, hh = 0;
  bool empty = true;  // a box with a side of 0 touches nothing
};

double Dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
Point Sub(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }

// The shortening ignores the scale, the height follows it: at scale 1, cats 310 apart give hl =
// 100 and hh = 7. Cats 110 or less apart give an empty box, whatever `grow` is.
Box RopeBox(Point p, Point q, double scale, double grow) {
  Box b;
  const double d = Distance(p, q);
  const double length = d - BoardGeometry::kRopeShorten;
  if (d <= 0 || length <= 0) return b;
  b.c = {(p.x + q.x) / 2, (p.y + q.y) / 2};
  b.u = {(q.x - p.x) / d, (q.y - p.y) / d};
  b.v = {-b.u.y, b.u.x};
  b.hl = length / 2 + grow;
  b.hh = BoardGeometry::kRopeHeight * scale / 2 + grow;
  b.empty = b.hl <= 0 || b.hh <= 0;
  return b;
}

// Separating axis test: a gap between the projections on one of the four side directions proves
// the boxes apart. Boxes that just meet overlap.
bool Overlap(const Box& a, const Box& b) {
  if (a.empty || b.empty) return false;
  const Point t = Sub(b.c, a.c);
  for (const Point& axis : {a.u, a.v, b.u, b.v}) {
    const double ra = a.hl * std::fabs(Dot(a.u, axis)) + a.hh * std::fabs(Dot(a.v, axis));
    const double rb = b.hl * std::fabs(Dot(b.u, axis)) + b.hh * std::fabs(Dot(b.v, axis));
    if (std::fabs(Dot(t, axis)) > ra + rb) return false;
  }
  return true;
}

// Clamping the centre in the box's own axes finds the nearest box point; a distance of exactly
// `radius` is no touch.
bool Overlap(const Box& a, Point centre, double radius) {
  if (a.empty || radius <= 0) return false;
  const Point t = Sub(centre, a.c);
  const double lx = std::clamp(Dot(t, a.u), -a.hl, a.hl);
  const double ly = std::clamp(Dot(t, a.v), -a.hh, a.hh);
  const double dx = Dot(t, a.u) - lx, dy = Dot(t, a.v) - ly;
  return dx * dx + dy * dy < radius * radius;
}

}  // namespace

double Distance(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }

double BoardGeometry::Scale(int cats) {
  static constexpr std::array<int, 4> counts{6, 9, 12, 15};
  static constexpr std::array<double, 4> scales{1.0, 0.92, 0.86, 0.8};
  for (std::size_t k = 0; k < counts.size(); ++k)
    if (counts[k] >= cats) return scales[k];
  return scales.back();
}

CollisionCount CountCollisions(const std::vector<Point>& cats, const std::vector<Rope>& ropes, double scale,
                               double grow) {
  std::vector<Box> boxes;
  boxes.reserve(ropes.size());
  for (auto [a, b] : ropes) boxes.push_back(RopeBox(cats[a], cats[b], scale, grow));
  const double radius = BoardGeometry::kCatRadius * scale + grow;
  CollisionCount count;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    bool hit = false, onCat = false;
    // Ropes are counted, not pairs: one crossing of two ropes adds 2.
    for (std::size_t j = 0; j < boxes.size() && !hit; ++j) hit = j != i && Overlap(boxes[i], boxes[j]);
    for (std::size_t k = 0; k < cats.size(); ++k) {
      if (!Overlap(boxes[i], cats[k], radius)) continue;
      hit = true;
      if (static_cast<int>(k) != ropes[i].first && static_cast<int>(k) != ropes[i].second) onCat = true;
    }
    count.ropesInCollision += hit;
    count.ropesOnCats += onCat;
  }
  return count;
}

bool RopeIsClear(const std::vector<Point>& cats, Rope r, const std::vector<Rope>& others, double scale,
                 double clearance) {
  // Both shapes grow by half the clearance. The rope's own cats are tested too: at scale 1 they
  // are 55 - 46 = 9 from its ends, so a clearance above 9 cannot pass.
  const double grow = clearance / 2;
  const Box box = RopeBox(cats[r.first], cats[r.second], scale, grow);
  if (box.empty) return false;
  const double radius = BoardGeometry::kCatRadius * scale + grow;
  for (const Point& c : cats)
    if (Overlap(box, c, radius)) return false;
  for (auto [a, b] : others)
    if (Overlap(box, RopeBox(cats[a], cats[b], scale, grow))) return false;
  return true;
}

}  // namespace levelgen
