/*
 * Judges a board layout by geometry, leaving the state it is given unchanged. One group of
 * functions turns collisions into sets of cats; these give a lower bound on the moves and tell the
 * solution search which cats are worth moving. A second group asks how the drawn ropes read to the
 * eye, from centre lines and strand width rather than collision shapes. A third piles the cats on
 * one spot to see if that alone solves the board. Trial moves are made on copies, so the same
 * start can be used for one question after another.
 */
#include "measure.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "engine/physics/physics.h"

using engine::Vec2;

namespace levelgen {

namespace {

// The drawn rope: its strand's thickness at board scale 1 (the rope template's rectangle).
constexpr float kStrand = 22;
// Two strands count as laid on top of each other where their centre lines are
// closer than half a strand, along a stretch longer than this.
constexpr float kOnTopStretch = 80;
// Two ropes leaving one cat closer in angle than this read as one.
constexpr float kMinAngleDegrees = 10;

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Projects p onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is to that end. A segment of zero length gives the distance to a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float l2 = Dot(ab, ab);
  const float t = l2 > 0 ? std::clamp(Dot(p - a, ab) / l2, 0.0f, 1.0f) : 0.0f;
  return Vec2::Distance(p, a + ab * t);
}

// Whether segments ab and cd cross properly (touching ends do not count).
bool SegmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  // Each segment must have the other's ends strictly on opposite sides. For a (0,0), b (10,0), c
  // (5,-5), d (5,5) the values are -50, 50, 50, -50: a crossing. Any zero, from a touching end or
  // collinear points, makes the result false.
  const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
  const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The cut list may be shorter than the rope list; a rope beyond its end counts as uncut.
bool Cut(const BoardState& b, std::size_t rope) { return rope < b.cut.size() && b.cut[rope]; }

}  // namespace

// Gives one mask per colliding pair, with a bit for each cat involved: the four ends of two ropes
// (three if they share a cat), or a rope's ends and the cat it hits. While none of a mask's cats
// moves, that collision stays, which is what the move bound and the search build on.
Conflicts ConflictsOf(const BoardState& board) {
  Conflicts out;
  const std::size_t n = board.ropes.size();
  std::vector<engine::WorldShape2D> boxes, circles;
  // A cut rope still takes a slot, so that boxes[i] stays the box of rope i.
  for (std::size_t i = 0; i < n; ++i) boxes.push_back(Cut(board, i) ? engine::WorldShape2D{} : RopeBox(board, i));
  for (std::size_t k = 0; k < board.cats.size(); ++k) circles.push_back(CatCircle(board, k));
  auto bit = [](int cat) { return std::uint32_t{1} << cat; };
  for (std::size_t i = 0; i < n; ++i) {
    const BoardRope r = board.ropes[i];
    for (std::size_t j = i + 1; j < n; ++j)
      if (engine::ShapesOverlap(boxes[i], boxes[j]))
        out.masks.push_back(bit(r.a) | bit(r.b) | bit(board.ropes[j].a) | bit(board.ropes[j].b));
    for (std::size_t k = 0; k < board.cats.size(); ++k)
      if (engine::ShapesOverlap(boxes[i], circles[k])) out.masks.push_back(bit(r.a) | bit(r.b) | bit(static_cast<int>(k)));
  }
  return out;
}

// Finds the size of the smallest set of cats that has a member in each mask. No solution by
// dragging can move fewer, since a mask without a moved cat keeps its collision. For masks 0011
// and 0110, set 0001 misses the second but 0010 meets both, so the answer is 1.
int FewestCatsMeetingEvery(const Conflicts& c, int cats) {
  if (c.masks.empty()) return 0;
  // Sets of k cats in increasing k (Gosper's hack walks them in order).
  for (int k = 1; k <= cats; ++k) {
    std::uint32_t set = (std::uint32_t{1} << k) - 1;
    // The shift and the 32-bit masks need cats to stay below 32.
    const std::uint32_t limit = std::uint32_t{1} << cats;
    while (set < limit) {
      bool all = true;
      for (std::uint32_t m : c.masks)
        if (!(m & set)) {
          all = false;
          break;
        }
      if (all) return k;
      // Steps to the next larger number with the same count of bits. From 0110, low is 0010 and
      // ripple 1000; their difference bits 1110 shift and divide down to 0001, giving 1001.
      const std::uint32_t low = set & (~set + 1), ripple = set + low;
      set = (((ripple ^ set) >> 2) / low) | ripple;
    }
  }
  return cats;
}

MoveBounds MoveBoundsOf(const BoardState& start, const std::vector<Vec2>& solved) {
  MoveBounds b;
  b.lower = FewestCatsMeetingEvery(ConflictsOf(start), static_cast<int>(start.cats.size()));
  // The upper bound is set only when the layout names a place for each cat, the moves can be put
  // in a complete order and the end is solved. Otherwise it keeps its default.
  if (solved.size() == start.cats.size()) {
    const MoveOrder order = OrderOfMoves(start, solved);
    BoardState end = start;
    end.cats = solved;
    if (order.complete && IsSolved(end)) b.upper = static_cast<int>(order.cats.size());
  }
  return b;
}

// Tries sets of cats from small to large and, within a set, places the cats greedily in index
// order. A cat is not revisited once placed, so an empty result means that this search found
// nothing, not that no solution exists. The step must be above 0, or the grid loops would not end.
std::vector<Vec2> SearchSolution(const BoardState& start, int maxCats, float grow, float step, float edge) {
  const Conflicts conflicts = ConflictsOf(start);
  const int n = static_cast<int>(start.cats.size());
  const auto bounds = DragBounds(start.rules);
  std::vector<Vec2> grid;
  for (float y = bounds[1] + edge; y < bounds[3] - edge; y += step)
    for (float x = bounds[0] + edge; x < bounds[2] - edge; x += step) grid.push_back({std::round(x), std::round(y)});
  // Starts at the lower bound, as smaller sets cannot clear the conflicts, but at 1 or more.
  for (int k = std::max(1, FewestCatsMeetingEvery(conflicts, n)); k <= std::min(maxCats, n); ++k) {
    std::uint32_t set = (std::uint32_t{1} << k) - 1;
    const std::uint32_t limit = std::uint32_t{1} << n;
    for (; set < limit;) {
      const bool meets = std::all_of(conflicts.masks.begin(), conflicts.masks.end(),
                                     [&](std::uint32_t m) { return (m & set) != 0; });
      if (meets) {
        BoardState b = start;
        for (int cat = 0; cat < n; ++cat) {
          if (!(set & (std::uint32_t{1} << cat))) continue;
          int best = -1;
          // If no grid point is free, the cat stays where it is.
          Vec2 at = b.cats[static_cast<std::size_t>(cat)];
          for (const Vec2 p : grid) {
            // Tested against b, where the earlier cats of the set have moved and the later ones
            // still stand at their start.
            if (!CatPlaceFree(b, static_cast<std::size_t>(cat), p)) continue;
            BoardState trial = b;
            trial.cats[static_cast<std::size_t>(cat)] = p;
            const int count = CountRopesInCollision(trial, grow);
            // Strictly fewer, so among equal points the first in grid order wins.
            if (best < 0 || count < best) best = count, at = p;
            if (best == 0) break;
          }
          b.cats[static_cast<std::size_t>(cat)] = at;
        }
        // A clean end layout is not enough: the drags that lead there from the start must also
        // have a complete order.
        if (CountRopesInCollision(b, grow) == 0 && OrderOfMoves(start, b.cats).complete) return b.cats;
      }
      const std::uint32_t low = set & (~set + 1), ripple = set + low;
      set = (((ripple ^ set) >> 2) / low) | ripple;
    }
  }
  return {};
}

int VisibleCrossings(const BoardState& board) {
  int pairs = 0;
  for (std::size_t i = 0; i < board.ropes.size(); ++i)
    for (std::size_t j = i + 1; j < board.ropes.size(); ++j) {
      const BoardRope r = board.ropes[i], s = board.ropes[j];
      // Ropes that share a cat meet there by design, so they are left out along with cut ones.
      if (Cut(board, i) || Cut(board, j) || r.a == s.a || r.a == s.b || r.b == s.a || r.b == s.b) continue;
      const auto& c = board.cats;
      pairs += SegmentsCross(c[static_cast<std::size_t>(r.a)], c[static_cast<std::size_t>(r.b)],
                             c[static_cast<std::size_t>(s.a)], c[static_cast<std::size_t>(s.b)]);
    }
  return pairs;
}

// Checks only what moving this one cat can change: its own ropes against the other cats, and the
// other ropes against it. The distance used is the same as for "runs under cat" in
// ReadingProblems.
bool CatReadsClearly(const BoardState& board, std::size_t cat) {
  const auto& c = board.cats;
  const float clear = (board.rules.catRadius + kStrand / 2) * board.scale;
  const int me = static_cast<int>(cat);
  // A point outside the rope's box grown by `clear` is farther than that from it.
  auto near = [&](Vec2 p, Vec2 a, Vec2 b) {
    if (p.x < std::min(a.x, b.x) - clear || p.x > std::max(a.x, b.x) + clear || p.y < std::min(a.y, b.y) - clear ||
        p.y > std::max(a.y, b.y) + clear)
      return false;
    return SegmentDistance(p, a, b) < clear;
  };
  for (const BoardRope r : board.ropes) {
    const Vec2 a = c[static_cast<std::size_t>(r.a)], b = c[static_cast<std::size_t>(r.b)];
    if (r.a == me || r.b == me) {
      for (std::size_t k = 0; k < c.size(); ++k)
        if (static_cast<int>(k) != r.a && static_cast<int>(k) != r.b && near(c[k], a, b)) return false;
    } else if (near(c[cat], a, b)) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadingProblems(const BoardState& board) {
  std::vector<std::string> out;
  const auto& c = board.cats;
  const float strand = kStrand * board.scale, body = board.rules.catRadius * board.scale;
  auto at = [&](int k) { return c[static_cast<std::size_t>(k)]; };
  auto name = [](std::size_t i) { return "rope " + std::to_string(i); };
  for (std::size_t i = 0; i < board.ropes.size(); ++i) {
    const BoardRope r = board.ropes[i];
    for (std::size_t k = 0; k < c.size(); ++k) {
      if (static_cast<int>(k) == r.a || static_cast<int>(k) == r.b) continue;
      if (SegmentDistance(c[k], at(r.a), at(r.b)) < body + strand / 2)
        out.push_back(name(i) + " runs under cat " + std::to_string(k));
    }
    for (std::size_t j = i + 1; j < board.ropes.size(); ++j) {
      const BoardRope s = board.ropes[j];
      // Two ropes from one cat: the angle between them there.
      const int shared = r.a == s.a || r.a == s.b ? r.a : r.b == s.a || r.b == s.b ? r.b : -1;
      if (shared >= 0) {
        const Vec2 u = at(r.a == shared ? r.b : r.a) - at(shared), v = at(s.a == shared ? s.b : s.a) - at(shared);
        // The floor on the divisor avoids dividing by zero when two cats share a place; the cosine
        // is then 0 and nothing is reported.
        const float cosine = Dot(u, v) / std::max(1e-3f, u.Length() * v.Length());
        // The cosine grows as the angle shrinks, hence "greater". Ropes from (150,400) to
        // (590,400) and (450,430) are 5.7 degrees apart: 0.995 against 0.985 for the limit.
        if (cosine > std::cos(kMinAngleDegrees * 3.14159265f / 180))
          out.push_back(name(i) + " and " + name(j) + " leave cat " + std::to_string(shared) + " almost as one");
        continue;
      }
      // Elsewhere: the longest stretch of rope i, clear of every cat's body,
      // along which rope j's centre line lies within half a strand. Along a
      // line at an angle θ to rope i that stretch is at most strand / sin θ
      // long, so ropes at a wider angle need no walk.
      const Vec2 a = at(r.a), b = at(r.b);
      const Vec2 u = b - a, v = at(s.b) - at(s.a);
      const float sine = std::fabs(Cross(u, v)) / std::max(1e-3f, u.Length() * v.Length());
      // At scale 1 this skips pairs whose sine is above 22 / 80 = 0.275, an angle of about 16
      // degrees.
      if (sine * kOnTopStretch > strand) continue;
      const float length = Vec2::Distance(a, b), step = 4;
      float run = 0, longest = 0;
      for (float t = 0; t <= length; t += step) {
        const Vec2 p = Vec2::Lerp(a, b, length > 0 ? t / length : 0);
        const bool underCat = std::any_of(c.begin(), c.end(), [&](Vec2 q) { return Vec2::Distance(p, q) < body; });
        const bool close = !underCat && SegmentDistance(p, at(s.a), at(s.b)) < strand / 2;
        // A sample under a cat or too far off restarts the count. With steps of 4, twenty close
        // samples in a row make 80, which is still allowed; the twenty-first makes 84 and is
        // reported.
        run = close ? run + step : 0;
        longest = std::max(longest, run);
      }
      if (longest > kOnTopStretch) out.push_back(name(i) + " and " + name(j) + " lie on top of each other");
    }
  }
  return out;
}

// Drags the listed cats one after another to the same point on a copy of the board. solvedAt is
// the number, from 1, of the first drop that solves it, or -1. Piling goes on after that, so the
// returned board shows the whole heap.
Heap PileCats(const BoardState& start, Vec2 point, const std::vector<std::size_t>& order, int stepsPerDrag) {
  Heap h{start, -1};
  int drop = 0;
  for (std::size_t cat : order) {
    // An index without a cat is skipped and does not count as a drop.
    if (cat >= h.board.cats.size()) continue;
    // Fixed before the drag, so the targets lie evenly on a straight line to the point, wherever
    // MoveCat leaves the cat in between.
    const Vec2 from = h.board.cats[cat];
    for (int k = 1; k <= stepsPerDrag; ++k)
      MoveCat(h.board, cat, Vec2::Lerp(from, point, static_cast<float>(k) / static_cast<float>(stepsPerDrag)));
    ++drop;
    if (h.solvedAt < 0 && IsSolved(h.board)) h.solvedAt = drop;
  }
  return h;
}

std::vector<std::pair<std::string, Vec2>> HeapPoints(const BoardState& start) {
  const auto bounds = DragBounds(start.rules);
  std::vector<std::pair<std::string, Vec2>> points{
      {"the board's centre", {(bounds[0] + bounds[2]) / 2, (bounds[1] + bounds[3]) / 2}}};
  if (!start.cats.empty()) {
    points.push_back({"cat 0", start.cats.front()});
    // Stays last in the list: the board test takes the final entry as the point of the last pile.
    points.push_back({"the last cat", start.cats.back()});
  }
  return points;
}

// Tries each heap point with the cats in index order and then reversed, since the order decides
// which cats get nearest the point. Each pile begins from the untouched start. Returns a
// description of the first that solves the board, or an empty string.
std::string HeapThatSolves(const BoardState& start) {
  const auto points = HeapPoints(start);
  std::vector<std::size_t> order(start.cats.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  for (const auto& [where, p] : points)
    for (int reversed = 0; reversed < 2; ++reversed) {
      std::vector<std::size_t> o = order;
      if (reversed) std::reverse(o.begin(), o.end());
      const Heap h = PileCats(start, p, o);
      if (h.solvedAt >= 0)
        return "a heap at " + where + (reversed ? " (last cat first)" : "") + " solves it at drop " +
               std::to_string(h.solvedAt);
    }
  return {};
}

}  // namespace levelgen
