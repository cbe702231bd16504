#pragma once
// A level as a person meets it, measured on the board core: the fewest drags
// that can solve it (exact when the bounds meet), the crossings a person sees
// drawn, whether the start reads clearly (no rope hidden under a cat, no two
// ropes laid nearly on top of each other), and the heap: every cat dragged
// into one pile under the spacing rule, which must not solve the level.
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/BoardState.h"

namespace levelgen {

// What keeps a cat from being left where it is: a pair of ropes in collision
// (its four cats) or a rope lying over a cat (its two cats and that cat). A
// conflict ends only when one of its cats moves: the shapes follow the cats.
struct Conflicts {
  std::vector<std::uint32_t> masks;  // one bit per cat
};
Conflicts ConflictsOf(const BoardState& board);

// The fewest drags that solve the board lie in [lower, upper]. lower: the
// fewest cats that meet every conflict (an exact search over sets of cats;
// a drag moves one cat). upper: the drags of a known solution, when given.
struct MoveBounds {
  int lower = 0;
  int upper = 0;  // 0: no known solution
  bool Exact() const { return upper > 0 && lower == upper; }
};
int FewestCatsMeetingEvery(const Conflicts& c, int cats);
MoveBounds MoveBoundsOf(const BoardState& start, const std::vector<engine::Vec2>& solved);

// A solution that moves as few cats as a search finds: over the sets of cats
// that meet every conflict, smallest first, each cat of the set in turn put on
// the grid point (every `step` units inside the drag bounds, `edge` units in)
// that leaves the fewest ropes in collision with every shape grown by `grow`.
// Kept when it leaves none, keeps the spacing and can be reached by dragging
// each cat of the set once. Board space; empty when none is found with at
// most `maxCats` cats moved.
std::vector<engine::Vec2> SearchSolution(const BoardState& start, int maxCats, float grow, float step = 20,
                                         float edge = 10);

// Pairs of ropes whose drawn strands cross (centre to centre; ropes sharing a
// cat are not a pair): what a person counts looking at the board.
int VisibleCrossings(const BoardState& board);

// Why a start would read badly, empty when it reads clearly: a rope drawn
// under a third cat (its strand within that cat's body), or two ropes drawn
// nearly on top of each other along a stretch.
std::vector<std::string> ReadingProblems(const BoardState& board);
// Whether cat `cat` at its place reads clearly with the ropes it has and the
// ropes around it: none of its ropes runs under another cat, no other rope
// runs under it (the first check of ReadingProblems, for one cat).
bool CatReadsClearly(const BoardState& board, std::size_t cat);

// The heap: every cat, in `order`, dragged towards `point` (board space) in
// the steps a drag makes, each step placed by the spacing rule. Returns the
// board after each drop; `solvedAt` the first drop that leaves it solved, -1 for none.
struct Heap {
  BoardState board;
  int solvedAt = -1;
};
Heap PileCats(const BoardState& start, engine::Vec2 point, const std::vector<std::size_t>& order, int stepsPerDrag = 3);
// The points the tool piles the cats at: the board's centre, cat 0's start
// and the last cat's start, each named.
std::vector<std::pair<std::string, engine::Vec2>> HeapPoints(const BoardState& start);
// The heaps the tool tries: at each heap point, in level order and reversed.
// Returns a description of the first that solves the board, empty when none does.
std::string HeapThatSolves(const BoardState& start);

}  // namespace levelgen
