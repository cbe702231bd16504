#pragma once
// Plays levels on the real board, headless: the shipped cat dot and rope
// templates, a CoreGameLogicHandler with the round's scene values, contacts
// from the engine's physics. For each level the start must not be solved, and
// moving every cat to its witness position through the cat's drag handler
// (drag start, moves, drop) must make a drop declare the board solved. After
// every drop the board's count of ropes in collision must be the pure core's
// count for the same positions. The cats go in the order the spacing rule
// allows (OrderOfMoves). Then the heaps: piling every cat together must not
// solve the level.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runner.h"
#include "game/core/CoreGameLogicHandler.h"
#include "generate.h"

namespace levelgen {

struct LevelCheck {
  int id = 0;
  bool ok = false;
  std::string problem;      // why it failed
  int startCollisions = 0;  // ropes in collision on the board at the start
  int ropesBuilt = 0;
  int drops = 0;            // drops made until the board was solved
};

class BoardHarness {
 public:
  BoardHarness();
  ~BoardHarness();
  BoardHarness(const BoardHarness&) = delete;
  BoardHarness& operator=(const BoardHarness&) = delete;

  LevelCheck Check(const LevelModel& level, const std::vector<Point>& witness);
  // The heaps on the real board: every cat dragged to each heap point
  // (HeapPoints), in level order and then last cat first; ok when no drop
  // solves the board (and every drop kept the spacing). The board is left as
  // the last heap (at the last cat's start, last cat first) put it.
  LevelCheck CheckHeap(const LevelModel& level);
  CoreGameLogicHandler& board() { return *logic_; }
  engine::HeadlessRunner& runner() { return runner_; }

 private:
  void OnSolved() { ++solvedRaises_; }
  void Frame();
  bool Drag(engine::GameObject* cat, engine::Vec2 to);

  engine::HeadlessRunner runner_;
  std::unique_ptr<CoreGameLogicHandler> logic_;
  int solvedRaises_ = 0;
};

struct VerifyReport {
  std::vector<LevelCheck> levels;
  std::vector<std::string> problems;  // every failure, one line each
  int heapsRefused = 0;               // levels no heap solves
  bool ok() const { return problems.empty(); }
};

using Progress = std::function<void(const std::string&)>;
// Reads the configuration text and the solutions text and checks every level.
VerifyReport VerifyTexts(const std::string& configText, const std::string& solutionsText,
                         const Progress& progress = {});

}  // namespace levelgen
