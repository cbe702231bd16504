#pragma once
// The puzzle as plain data: where the cats are, which ropes join them, and the
// collision sizes the round derives from its scene values. Pure functions over
// it lay out the ropes' collision boxes, tell which ropes are in collision and
// count them, with the engine's own overlap test and the round's rules: a rope
// is in collision while its shortened box touches another rope or any cat dot.
//
// The round's cat dots and ropes are this state's scene view
// (CoreGameLogicHandler keeps one and moves it with every drag); the level
// tool, the bot and tests work on it directly, without a scene.
//
// Board space: design units of the 720 × 1280 portrait screen, x to the
// right, y upward. A level record gives y downward from the top.
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "game/data/ConfigModels.h"

// The board's sizes and limits, as the round's scene sets them (see
// docs/board.md): one record, made once from the scene or given by a tool.
struct BoardRules {
  float catRadius = 46;          // a cat dot's collision circle at board scale 1
  float ropeHeight = 14;         // a rope's collision box height at board scale 1
  float ropeShortening = 110;    // the box is the rope less this, half at each end
  int maxRopesOnCatDot = 4;
  int needRopesCount = 40;
  std::vector<int> catDotsCountScaleConfig{6, 9, 12, 15};
  std::vector<float> catDotsScaleConfig{1.0f, 0.92f, 0.86f, 0.8f};
  engine::Vec2 catSize{144, 144};                // a cat dot's rectangle: the drag bounds keep it on the board
  std::array<float, 4> margins{24, 210, 24, 240};  // left, top, right, bottom (the drag's availablePlacing)
  engine::Vec2 screen{720, 1280};                // the design screen

  // The board scale for a number of cats: the first entry whose count is at
  // least the number, the last entry when none is; `current` when the table
  // is empty (the round then keeps its last scale).
  float ScaleFor(int cats, float current = 1) const;
};

struct BoardRope {
  int a = 0, b = 0;  // cat indexes
  auto operator<=>(const BoardRope&) const = default;
};

struct BoardState {
  BoardRules rules;
  float scale = 1;                  // the board scale of this level
  std::vector<engine::Vec2> cats;   // board space, in level order
  std::vector<BoardRope> ropes;     // the ropes built, in build order
  std::vector<bool> cut;            // per rope: hidden by the cut booster
  std::vector<bool> clear;          // per cat: touches nothing (absent: false)
};

// --- building ---------------------------------------------------------------------

// A level position (y down from the top) in board space.
engine::Vec2 BoardPositionOfLevel(engine::Vec2 level, const BoardRules& rules);
// A board position in screen pixels on a screen `screenWidth` pixels wide
// (one design unit is screenWidth / 720 pixels on both axes), and back.
engine::Vec2 ScreenOfBoard(engine::Vec2 board, float screenWidth, const BoardRules& rules);
engine::Vec2 BoardOfScreen(engine::Vec2 screen, float screenWidth, const BoardRules& rules);

// Which of the level's rope pairs become ropes: in order, a pair is skipped
// when either cat already holds maxRopesOnCatDot ropes or names no cat, and
// building stops once needRopesCount ropes are built.
std::vector<BoardRope> ChooseRopes(const std::vector<std::pair<int, int>>& pairs, int cats, const BoardRules& rules);

// The rope pairs of a level record (from_to), in order; records with fewer
// than two ends are left out.
std::vector<std::pair<int, int>> RopePairsOf(const LevelModel& level);
// The board of cats at level positions joined by the ropes ChooseRopes keeps of `pairs`.
BoardState MakeBoardState(const std::vector<engine::Vec2>& levelCats, const std::vector<std::pair<int, int>>& pairs,
                          const BoardRules& rules);
// The board of a level record, as the round builds it.
BoardState MakeBoardState(const LevelModel& level, const BoardRules& rules);

// --- geometry ---------------------------------------------------------------------

// Collision shapes in board space. `grow` widens a shape by that many units on
// every side (negative: shrinks it); the level tool counts with ±grow to keep
// only layouts whose count no rounding can change.
engine::WorldShape2D RopeBox(const BoardState& board, std::size_t rope, float grow = 0);
// A cat marked clear has no circle: no rope touching it is in collision.
engine::WorldShape2D CatCircle(const BoardState& board, std::size_t cat, float grow = 0);

struct BoardCollisions {
  std::vector<bool> inCollision;  // per rope
  int ropesInCollision = 0;       // what the round counts at a drop
  int ropesOnCats = 0;            // ropes touching a cat dot that is not one of their own two
  int crossings = 0;              // pairs of ropes that touch
};
BoardCollisions FindCollisions(const BoardState& board, float grow = 0);

// Whether one rope touches any other rope that is not cut, or any cat dot.
bool RopeInCollision(const BoardState& board, std::size_t rope, float grow = 0);
int CountRopesInCollision(const BoardState& board, float grow = 0);
// No rope in collision: what a drop declares solved.
bool IsSolved(const BoardState& board);

// --- the ropes' pictures and the cut booster ------------------------------------

// What a rope shows: its plain picture, its crossing picture while in
// collision, its cut picture while the scissors touch it.
enum class RopeLook { Plain = 0, Crossing = 1, Cut = 2 };

// What the dragged scissors touch and which rope a drop there cuts. The
// target is the rope the scissors came onto last, for as long as they leave
// nothing they touched: coming off any rope or cat drops it, and a rope they
// come onto afterwards becomes it (of several at once, the last built).
struct CutAim {
  std::vector<bool> ropes;  // per rope: touched by the scissors
  std::vector<bool> cats;   // per cat
  int target = -1;          // the rope a drop cuts now; -1: none
};
// The aim after the scissors move to `scissors` (a shape in board space),
// from the aim they had before; cut ropes are touched by nothing.
CutAim AimScissors(const BoardState& board, const CutAim& before, const engine::WorldShape2D& scissors);

// Each rope's picture for the board's collisions and the scissors' aim.
std::vector<RopeLook> RopeLooks(const BoardCollisions& collisions, const CutAim& aim);

// --- moves -------------------------------------------------------------------------

// The drag's bounds for a cat's centre, board space (min x, min y, max x,
// max y): a pointer on or beyond a bound leaves the cat where it is on that axis.
std::array<float, 4> DragBounds(const BoardRules& rules);
// Whether a board position lies strictly inside the drag bounds, by `margin` units.
bool InsideDragBounds(engine::Vec2 board, const BoardRules& rules, float margin = 0);
// Moves a cat as a drag step to `to` does: per axis, a target on or beyond a
// bound keeps the cat's coordinate; then the spacing rule below.
void MoveCat(BoardState& board, std::size_t cat, engine::Vec2 to);

// --- the spacing rule -----------------------------------------------------------
//
// A cat keeps CatSpacing units between its centre and every other cat's: the
// rope's shortening plus one rope height. So the shortest rope the board can
// hold still has a collision box at least as long as it is thick, and piling
// cats together no longer makes their ropes vanish: every rope stays a rope
// the board can see crossing another. While dragged, a cat pressed against a
// neighbour slides along it instead of entering it.
float CatSpacing(const BoardRules& rules);
// Whether `cat` may stand at `at`: at least CatSpacing from every other cat.
bool CatPlaceFree(const BoardState& board, std::size_t cat, engine::Vec2 at);
// Where a drag step towards `to` puts the cat, given the other cats: `to`
// when it is free; else the nearest point of the spacing circle of the cat it
// would enter, when that is free and inside the drag bounds; else where the
// cat is now. The round's drag, the bot, the level tool and tests use it.
engine::Vec2 SpacedPosition(const BoardState& board, std::size_t cat, engine::Vec2 to);

// An order in which each cat can be dragged straight to its place in
// `targets` (board space) with each drop keeping the spacing: each time the
// first cat not yet in its place whose place is free of the others as they
// stand then. Cats already in their place are left out. Empty when no such
// order reaches every place (`complete` false).
struct MoveOrder {
  std::vector<std::size_t> cats;
  bool complete = false;
};
MoveOrder OrderOfMoves(const BoardState& board, const std::vector<engine::Vec2>& targets);
