#pragma once
// The board's collision geometry in level space (design units, y down from the
// top), as the round's scene sets it up: a cat dot is a circle of 46 × S, a
// rope is a box between the two cats' centres, shortened by 110 (half at each
// end) and 14 × S high, S being the board scale chosen by the cat count. The
// tool lays out and counts with these shapes; the verifier then checks the
// result on the real board.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace levelgen {

struct Point {
  double x = 0, y = 0;
};
using Rope = std::pair<int, int>;

struct BoardGeometry {
  static constexpr double kCatRadius = 46;
  static constexpr double kRopeShorten = 110;
  static constexpr double kRopeHeight = 14;
  static constexpr double kCatHalfSize = 72;  // half of the cat dot's 144 × 144 rectangle
  static constexpr double kMarginLeft = 24, kMarginTop = 210, kMarginRight = 24, kMarginBottom = 240;
  static constexpr double kWidth = 720, kHeight = 1280;
  static constexpr int kMaxRopesOnCatDot = 4;
  static constexpr int kNeedRopesCount = 40;

  // The drag keeps a cat strictly inside these (level space); a cat must sit inside them by `margin`.
  static constexpr double MinX() { return kMarginLeft + kCatHalfSize; }
  static constexpr double MaxX() { return kWidth - kMarginRight - kCatHalfSize; }
  static constexpr double MinY() { return kMarginTop + kCatHalfSize; }
  static constexpr double MaxY() { return kHeight - kMarginBottom - kCatHalfSize; }
  static bool Inside(Point p, double margin) {
    return p.x >= MinX() + margin && p.x <= MaxX() - margin && p.y >= MinY() + margin && p.y <= MaxY() - margin;
  }
  // The board scale for a cat count: 6 → 1.0, 9 → 0.92, 12 → 0.86, 15 and more → 0.8.
  static double Scale(int cats);
};

// Ropes in collision, counted as the board counts them (a rope touching
// another rope or any cat dot). `grow` widens every shape by that many units
// (negative: shrinks it), so a count with grow < 0 is a lower bound of what
// the board will see and one with grow > 0 an upper bound.
struct CollisionCount {
  int ropesInCollision = 0;
  int ropesOnCats = 0;  // ropes that touch a cat dot other than their own two
};
CollisionCount CountCollisions(const std::vector<Point>& cats, const std::vector<Rope>& ropes, double scale,
                               double grow);

// Whether rope `r` (given by its ends) keeps `clearance` units from every
// rope in `others` and from every cat dot.
bool RopeIsClear(const std::vector<Point>& cats, Rope r, const std::vector<Rope>& others, double scale,
                 double clearance);

double Distance(Point a, Point b);

}  // namespace levelgen
