/*
 * Builds a board from a level and answers questions about it by geometry. MakeBoardState flips the
 * positions, picks the ropes and fixes the scale; the collision functions then derive the boxes
 * and circles from the cats' positions on each call, so a moved cat needs no further update. A
 * shape that must touch nothing is left as a default WorldShape2D. Drag steps go through MoveCat,
 * which applies the bounds and then SpacedPosition, while OrderOfMoves plays whole drops on a copy
 * of the board.
 */
#include "game/core/BoardState.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"

using engine::Vec2;
using engine::WorldShape2D;

float BoardRules::ScaleFor(int cats, float current) const {
  // The shorter length keeps k valid in both tables. With the default ones 6 cats give 1.0, 7 give
  // 0.92, and 20, past the last count, give 0.8. The first match wins, so the counts must ascend.
  const std::size_t n = std::min(catDotsCountScaleConfig.size(), catDotsScaleConfig.size());
  for (std::size_t k = 0; k < n; ++k)
    if (catDotsCountScaleConfig[k] >= cats || k + 1 == n) return catDotsScaleConfig[k];
  return current;
}

// The flip is its own inverse: with a height of 1280, y 100 becomes 1180 and 1180 becomes 100
// again.
Vec2 BoardPositionOfLevel(Vec2 level, const BoardRules& rules) { return {level.x, rules.screen.y - level.y}; }

Vec2 ScreenOfBoard(Vec2 board, float screenWidth, const BoardRules& rules) {
  return board * (screenWidth / rules.screen.x);
}

Vec2 BoardOfScreen(Vec2 screen, float screenWidth, const BoardRules& rules) {
  return screen / (screenWidth / rules.screen.x);
}

std::vector<BoardRope> ChooseRopes(const std::vector<std::pair<int, int>>& pairs, int cats, const BoardRules& rules) {
  std::vector<BoardRope> out;
  std::vector<int> held(static_cast<std::size_t>(std::max(cats, 0)), 0);
  for (auto [a, b] : pairs) {
    // This range test must come first, since the next line uses both numbers as indexes into held.
    // A skipped pair does not count towards needRopesCount, so later pairs can still fill the
    // board.
    if (a < 0 || b < 0 || a >= cats || b >= cats) continue;
    if (held[a] >= rules.maxRopesOnCatDot || held[b] >= rules.maxRopesOnCatDot) continue;
    out.push_back({a, b});
    ++held[a];
    ++held[b];
    if (static_cast<int>(out.size()) >= rules.needRopesCount) break;
  }
  return out;
}

std::vector<std::pair<int, int>> RopePairsOf(const LevelModel& level) {
  std::vector<std::pair<int, int>> pairs;
  for (const auto& rope : level.base_ropes_models)
    if (rope && rope->from_to.size() >= 2) pairs.emplace_back(rope->from_to[0], rope->from_to[1]);
  return pairs;
}

BoardState MakeBoardState(const std::vector<Vec2>& levelCats, const std::vector<std::pair<int, int>>& pairs,
                          const BoardRules& rules) {
  BoardState s;
  s.rules = rules;
  for (const Vec2 c : levelCats) s.cats.push_back(BoardPositionOfLevel(c, rules));
  s.ropes = ChooseRopes(pairs, static_cast<int>(s.cats.size()), rules);
  s.cut.assign(s.ropes.size(), false);
  // The scale follows from the number of cats alone. The clear list stays empty here, which
  // CatCircle reads as no cat being clear.
  s.scale = rules.ScaleFor(static_cast<int>(s.cats.size()));
  return s;
}

BoardState MakeBoardState(const LevelModel& level, const BoardRules& rules) {
  std::vector<Vec2> cats;
  for (const auto& sphere : level.base_cats_spheres_models) {
    if (!sphere) continue;
    // A missing coordinate counts as 0; for y that is the top of the level, so the top edge in
    // board space.
    const float x = sphere->position.size() > 0 ? static_cast<float>(sphere->position[0]) : 0;
    const float y = sphere->position.size() > 1 ? static_cast<float>(sphere->position[1]) : 0;
    cats.push_back({x, y});
  }
  return MakeBoardState(cats, RopePairsOf(level), rules);
}

// --- geometry ---------------------------------------------------------------------

WorldShape2D RopeBox(const BoardState& board, std::size_t rope, float grow) {
  WorldShape2D s;
  const BoardRope r = board.ropes[rope];
  const Vec2 p = board.cats[static_cast<std::size_t>(r.a)], q = board.cats[static_cast<std::size_t>(r.b)];
  const float d = Vec2::Distance(p, q);
  // Only the height follows the board scale, the shortening does not. At default sizes and scale
  // 1, cats 200 apart give a half length of 45 and a half height of 7: a box of 90 by 14 midway
  // between them.
  const float halfLength = (d - board.rules.ropeShortening) / 2;
  // Tested before grow is added, so that widening cannot bring back a box that does not exist. The
  // negated comparisons also turn away NaN.
  if (!(d > 0) || !(halfLength > 0)) return s;  // a box with a side of 0 touches nothing
  const float hl = halfLength + grow, hh = board.rules.ropeHeight * board.scale / 2 + grow;
  if (!(hl > 0) || !(hh > 0)) return s;
  // u points along the rope from cat a to cat b and v is u turned a quarter to the left, so the
  // corners below run counterclockwise.
  const Vec2 u = (q - p) / d, v{-u.y, u.x};
  const Vec2 c = (p + q) * 0.5f;
  s.kind = WorldShape2D::Kind::Box;
  s.corners = {c - u * hl - v * hh, c + u * hl - v * hh, c + u * hl + v * hh, c - u * hl + v * hh};
  return s;
}

WorldShape2D CatCircle(const BoardState& board, std::size_t cat, float grow) {
  WorldShape2D s;
  const float r = board.rules.catRadius * board.scale + grow;
  if (!(r > 0) || (cat < board.clear.size() && board.clear[cat])) return s;
  s.kind = WorldShape2D::Kind::Circle;
  s.center = board.cats[cat];
  s.radius = r;
  return s;
}

namespace {

// Every shape of the board once: the boxes of the ropes not cut, the circles.
struct Shapes {
  std::vector<WorldShape2D> ropes, cats;
  Shapes(const BoardState& board, float grow) {
    // Cut ropes and clear cats keep a slot holding an empty shape, so that indexes here match
    // those of the board.
    ropes.reserve(board.ropes.size());
    for (std::size_t i = 0; i < board.ropes.size(); ++i)
      ropes.push_back(i < board.cut.size() && board.cut[i] ? WorldShape2D{} : RopeBox(board, i, grow));
    cats.reserve(board.cats.size());
    for (std::size_t k = 0; k < board.cats.size(); ++k) cats.push_back(CatCircle(board, k, grow));
  }
};

}  // namespace

BoardCollisions FindCollisions(const BoardState& board, float grow) {
  const Shapes shapes(board, grow);
  const std::size_t n = board.ropes.size();
  BoardCollisions out;
  out.inCollision.assign(n, false);
  // Each pair is tested once and marks both ropes: three ropes that all touch one another give 3
  // crossings.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (engine::ShapesOverlap(shapes.ropes[i], shapes.ropes[j])) {
        out.inCollision[i] = out.inCollision[j] = true;
        ++out.crossings;
      }
  // The ropes are counted in this second pass because a flag is final only after all pairs and
  // cats have been tested.
  for (std::size_t i = 0; i < n; ++i) {
    bool onCat = false;
    for (std::size_t k = 0; k < board.cats.size(); ++k) {
      if (!engine::ShapesOverlap(shapes.ropes[i], shapes.cats[k])) continue;
      out.inCollision[i] = true;
      const int cat = static_cast<int>(k);
      // Touching one of its own cats puts a rope in collision but not in ropesOnCats. At default
      // sizes a box ends 55 units from its cats' centres, outside their radius of 46, so this
      // takes a grow of about 4.5.
      if (cat != board.ropes[i].a && cat != board.ropes[i].b) onCat = true;
    }
    out.ropesOnCats += onCat;
    out.ropesInCollision += out.inCollision[i];
  }
  return out;
}

bool RopeInCollision(const BoardState& board, std::size_t rope, float grow) {
  if (rope < board.cut.size() && board.cut[rope]) return false;
  // Gives the same answer as FindCollisions for a single rope, but stops at the first touch and
  // skips the pairs that do not involve it.
  const WorldShape2D box = RopeBox(board, rope, grow);
  for (std::size_t k = 0; k < board.cats.size(); ++k)
    if (engine::ShapesOverlap(box, CatCircle(board, k, grow))) return true;
  for (std::size_t j = 0; j < board.ropes.size(); ++j) {
    if (j == rope || (j < board.cut.size() && board.cut[j])) continue;
    if (engine::ShapesOverlap(box, RopeBox(board, j, grow))) return true;
  }
  return false;
}

int CountRopesInCollision(const BoardState& board, float grow) { return FindCollisions(board, grow).ropesInCollision; }

// A board without ropes, or with all of them cut, counts as solved.
bool IsSolved(const BoardState& board) { return CountRopesInCollision(board) == 0; }

// --- the ropes' pictures and the cut booster ------------------------------------

CutAim AimScissors(const BoardState& board, const CutAim& before, const WorldShape2D& scissors) {
  const Shapes shapes(board, 0);
  CutAim aim;
  aim.target = before.target;
  aim.ropes.assign(board.ropes.size(), false);
  aim.cats.assign(board.cats.size(), false);
  // An index beyond the earlier lists counts as untouched, so a default CutAim can serve as the
  // aim before the first move.
  auto was = [](const std::vector<bool>& v, std::size_t i) { return i < v.size() && v[i]; };
  // Suppose the scissors touch rope 2 and then also reach rope 5: the target becomes 5. If they
  // next come off rope 2 while still on 5, left is set and the target drops to -1, because rope 5
  // is not newly reached.
  bool left = false;
  for (std::size_t k = 0; k < board.cats.size(); ++k) {
    aim.cats[k] = engine::ShapesOverlap(scissors, shapes.cats[k]);
    left |= was(before.cats, k) && !aim.cats[k];
  }
  for (std::size_t i = 0; i < board.ropes.size(); ++i) {
    aim.ropes[i] = engine::ShapesOverlap(scissors, shapes.ropes[i]);
    left |= was(before.ropes, i) && !aim.ropes[i];
  }
  // Leaving comes before arriving: a move that leaves one shape and reaches
  // another aims at the one reached.
  if (left) aim.target = -1;
  for (std::size_t i = 0; i < board.ropes.size(); ++i)
    if (aim.ropes[i] && !was(before.ropes, i)) aim.target = static_cast<int>(i);
  if (aim.target >= 0 && !aim.ropes[static_cast<std::size_t>(aim.target)]) aim.target = -1;
  return aim;
}

std::vector<RopeLook> RopeLooks(const BoardCollisions& collisions, const CutAim& aim) {
  std::vector<RopeLook> looks(collisions.inCollision.size(), RopeLook::Plain);
  for (std::size_t i = 0; i < looks.size(); ++i) {
    // The cut picture wins for a rope that is both touched by the scissors and in collision.
    if (i < aim.ropes.size() && aim.ropes[i])
      looks[i] = RopeLook::Cut;
    else if (collisions.inCollision[i])
      looks[i] = RopeLook::Crossing;
  }
  return looks;
}

// --- moves -------------------------------------------------------------------------

std::array<float, 4> DragBounds(const BoardRules& r) {
  // Since y points up, the bottom margin goes with the lower bound and the top margin with the
  // upper one. The default rules give x from 96 to 624 and y from 312 to 998.
  const Vec2 half = r.catSize * 0.5f;
  return {half.x + r.margins[0], half.y + r.margins[3], r.screen.x - half.x - r.margins[2],
          r.screen.y - half.y - r.margins[1]};
}

bool InsideDragBounds(Vec2 p, const BoardRules& rules, float margin) {
  const auto b = DragBounds(rules);
  return p.x > b[0] + margin && p.x < b[2] - margin && p.y > b[1] + margin && p.y < b[3] - margin;
}

void MoveCat(BoardState& board, std::size_t cat, Vec2 to) {
  const auto b = DragBounds(board.rules);
  Vec2 at = board.cats[cat];
  // Judging each axis alone lets a cat slide along the edge: with default bounds a step to (50,
  // 500) keeps x and still takes y 500. Spacing is checked last, on the combined point.
  if (!(to.x >= b[2] || to.x <= b[0])) at.x = to.x;
  if (!(to.y >= b[3] || to.y <= b[1])) at.y = to.y;
  board.cats[cat] = SpacedPosition(board, cat, at);
}

// --- the spacing rule -----------------------------------------------------------

float CatSpacing(const BoardRules& rules) { return rules.ropeShortening + rules.ropeHeight; }

bool CatPlaceFree(const BoardState& board, std::size_t cat, Vec2 at) {
  const float spacing = CatSpacing(board.rules);
  // The comparison is strict, so a cat at exactly the spacing, 124 units by default, is still
  // free.
  for (std::size_t k = 0; k < board.cats.size(); ++k)
    if (k != cat && Vec2::Distance(at, board.cats[k]) < spacing) return false;
  return true;
}

Vec2 SpacedPosition(const BoardState& board, std::size_t cat, Vec2 to) {
  // A free target is returned without a bounds test; MoveCat has already applied the bounds to
  // what it passes in.
  if (cat >= board.cats.size() || CatPlaceFree(board, cat, to)) return to;
  // A hair beyond the circle, so that float rounding never leaves the slid
  // cat a fraction inside it.
  const float spacing = CatSpacing(board.rules) + 1e-3f;
  const Vec2 now = board.cats[cat];
  Vec2 p = to;
  // Pressed against one neighbour the first step settles it; in the notch
  // between two, a few steps either find a free point on one circle or give up.
  for (int step = 0; step < 4; ++step) {
    std::size_t nearest = board.cats.size();
    // Starting from the spacing means that only a cat whose circle p has entered can become the
    // nearest.
    float best = spacing;
    for (std::size_t k = 0; k < board.cats.size(); ++k) {
      if (k == cat) continue;
      const float d = Vec2::Distance(p, board.cats[k]);
      if (d < best) best = d, nearest = k;
    }
    if (nearest == board.cats.size()) break;
    const Vec2 centre = board.cats[nearest];
    Vec2 away = p - centre;
    if (!(Vec2::Distance(p, centre) > 1e-4f)) away = now - centre;  // the pointer on the centre: stay on the cat's side
    const float length = std::sqrt(away.x * away.x + away.y * away.y);
    if (!(length > 1e-4f)) return now;
    // Pushes p straight out from the centre onto the circle. With a neighbour at (300, 600) and a
    // target of (300, 660), p lands at about (300, 724).
    p = centre + away * (spacing / length);
    // The push can carry p over the edge of the board, so the bounds are tested again here.
    if (CatPlaceFree(board, cat, p)) return InsideDragBounds(p, board.rules) ? p : now;
  }
  return now;
}

MoveOrder OrderOfMoves(const BoardState& board, const std::vector<Vec2>& targets) {
  MoveOrder out;
  // Drops are played on a copy, so each cat that moves also frees its old place for the others. If
  // cat 0 wants the spot where cat 1 stands and cat 1 has a free target, the order is 1, 0.
  BoardState b = board;
  const std::size_t n = std::min(b.cats.size(), targets.size());
  std::vector<bool> placed(n, false);
  std::size_t left = 0;
  for (std::size_t i = 0; i < n; ++i) {
    placed[i] = Vec2::Distance(b.cats[i], targets[i]) < 0.5f;
    left += !placed[i];
  }
  while (left > 0) {
    std::size_t next = n;
    for (std::size_t i = 0; i < n && next == n; ++i)
      if (!placed[i] && CatPlaceFree(b, i, targets[i])) next = i;
    // No remaining cat can move, as when two cats are to swap places, so the partial order is
    // thrown away.
    if (next == n) return MoveOrder{};
    b.cats[next] = targets[next];
    placed[next] = true;
    --left;
    out.cats.push_back(next);
  }
  out.complete = targets.size() == b.cats.size();
  if (!out.complete) out.cats.clear();
  return out;
}
