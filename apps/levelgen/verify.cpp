/*
 * Proves that a level can be solved by playing its witness layout on a real board without a
 * window. VerifyTexts parses the configuration and the solutions, then hands each level to one
 * shared BoardHarness. Check sets the level up, drags the cats one by one through Drag and
 * compares the board's collision count with the pure core's after each drop. The solved event is
 * counted through a subscription that lasts as long as the harness, so the counter is reset for
 * each level.
 */
#include "verify.h"

#include <cmath>
#include <sstream>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "game/common/GameEventsManager.h"
#include "game/app/GameTypes.h"
#include "game/core/CoreGameController.h"
#include "game/core/DragNDropHandler.h"
#include "game/data/JsonMapper.h"

using engine::GameObject;
using engine::Vec2;

namespace levelgen {

namespace {

constexpr double kStep = 0.02;  // one frame, one fixed step
// Each drag is cut into this many equal moves; the last one lands on the target itself.
constexpr int kMovesPerDrag = 3;

// Witness points are in level space while Drag compares and moves in screen space, so a point goes
// level to board to screen, using the current screen width.
Vec2 ScreenOf(Point p, const BoardRules& rules) {
  return ScreenOfBoard(BoardPositionOfLevel(p, rules), engine::Screen::width(), rules);
}

}  // namespace

// The board lives in the runner's scene. `runner_` is declared before `logic_`, so on destruction
// the board goes first, while its scene still exists.
BoardHarness::BoardHarness() {
  RegisterGameTypes();
  engine::Scene& s = runner_.scene();
  logic_ = CoreGameController::MakeShippedBoard(s);
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(this, &BoardHarness::OnSolved);
}

// The event is static and outlives the harness; a subscription left behind would call a destroyed
// object.
BoardHarness::~BoardHarness() {
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(this, &BoardHarness::OnSolved);
}

void BoardHarness::Frame() { runner_.Step(kStep); }

// A drag through the cat's own drag handler: press, drag start, a few moves
// ending on the target (the ropes follow each move), a frame so that the
// contacts see the last position, then release and drop. Returns whether the
// cat reached the target (the drag bounds keep it where it is otherwise).
bool BoardHarness::Drag(GameObject* cat, Vec2 to) {
  auto* drag = cat->GetComponent<DragNDropFunctional::DragNDropHandler>();
  if (!drag) return false;
  engine::PointerEventData e;
  e.position = e.pressPosition = cat->transform().position();
  e.pointerPress = e.pointerDrag = cat;
  const Vec2 from = e.position;
  drag->OnPointerDown(e);
  drag->OnBeginDrag(e);
  e.dragging = true;
  for (int k = 1; k <= kMovesPerDrag; ++k) {
    // For a drag from x 0 to x 30 the moves are 10, 20 and 30.
    const Vec2 p = Vec2::Lerp(from, to, static_cast<float>(k) / kMovesPerDrag);
    // The delta is taken from the previous position, so it must be computed before `position` is
    // overwritten.
    e.delta = p - e.position;
    e.position = p;
    drag->DragTo(p);
  }
  Frame();
  // Measured while the cat is still held, so it tells what the moves achieved before the drop is
  // handled. Half a unit of difference is accepted.
  const bool reached = Vec2::Distance(cat->transform().position(), to) < 0.5f;
  drag->OnPointerUp(e);
  drag->OnEndDrag(e);
  return reached;
}

LevelCheck BoardHarness::Check(const LevelModel& level, const std::vector<Point>& witness) {
  LevelCheck r;
  r.id = level.id;
  // Returns a copy of the result, so a failed check still carries the counts gathered up to that
  // point.
  auto fail = [&](const std::string& why) {
    r.ok = false;
    r.problem = why;
    return r;
  };
  // Cleared before the level is set up, so that a solved event raised during setup counts too and
  // breaks the exactly-one rule at the end.
  solvedRaises_ = 0;
  logic_->InitializeGame(level);
  Frame();
  Frame();
  const auto& cats = logic_->catDots();
  r.ropesBuilt = static_cast<int>(logic_->ropes().size());
  if (cats.size() != level.base_cats_spheres_models.size()) return fail("the board made a different number of cats");
  if (r.ropesBuilt != static_cast<int>(level.base_ropes_models.size()))
    return fail("the board built " + std::to_string(r.ropesBuilt) + " of " +
                std::to_string(level.base_ropes_models.size()) + " ropes");
  // The drag loop indexes `witness` by cat, so the sizes must agree before it starts.
  if (witness.size() != cats.size()) return fail("the witness does not give one position per cat");
  r.startCollisions = logic_->CountRopeCollisionsCount();
  if (r.startCollisions == 0) return fail("the start is solved already: no rope is in collision");

  // The board's count must be the pure core's, both for the level's own
  // positions and for the state the board keeps.
  const BoardRules& rules = logic_->rules();
  const int pure = CountRopesInCollision(MakeBoardState(level, rules));
  if (r.startCollisions != pure || CountRopesInCollision(logic_->state()) != pure)
    return fail("the board counts " + std::to_string(r.startCollisions) + " ropes in collision at the start, the " +
                "board core " + std::to_string(pure));

  // Stops at the first drop that finishes the game, so `drops` can be smaller than the number of
  // cats.
  for (std::size_t i = 0; i < cats.size() && !logic_->isGameFinished(); ++i) {
    GameObject* cat = cats[i].get();
    if (!cat) return fail("cat " + std::to_string(i) + " is gone");
    if (!Drag(cat, ScreenOf(witness[i], rules)))
      return fail("cat " + std::to_string(i) + " could not be dragged to its witness position");
    ++r.drops;
    const int counted = logic_->CountRopeCollisionsCount(), core = CountRopesInCollision(logic_->state());
    if (counted != core)
      return fail("after drop " + std::to_string(r.drops) + " the board counts " + std::to_string(counted) +
                  " ropes in collision, the board core " + std::to_string(core));
  }
  if (!logic_->isGameFinished())
    return fail("the witness layout leaves " + std::to_string(logic_->CountRopeCollisionsCount()) +
                " ropes in collision after the last drop");
  if (solvedRaises_ != 1) return fail("the solved channel was raised " + std::to_string(solvedRaises_) + " times");
  r.ok = true;
  return r;
}

// Unreadable input ends the run with a single problem; a failing level only adds its line and the
// next one is still checked. A null level is passed over without a line, and a level with no
// witness is reported but gets no entry in `levels`.
VerifyReport VerifyTexts(const std::string& configText, const std::string& solutionsText, const Progress& progress) {
  VerifyReport report;
  auto read = JsonMapper::Read<ConfigDataModel>(configText);
  if (!read || !read.value()) {
    report.problems.push_back(read ? "the configuration text is empty" : "configuration: " + read.error().message);
    return report;
  }
  const ConfigDataModel& config = *read.value();
  std::map<int, std::vector<Point>> solutions;
  try {
    solutions = ReadSolutions(solutionsText);
  } catch (const std::exception& e) {
    report.problems.push_back(std::string("solutions: ") + e.what());
    return report;
  }
  if (config.levels_models.empty()) report.problems.push_back("the configuration has no levels");
  BoardHarness harness;
  for (const auto& level : config.levels_models) {
    if (!level) continue;
    auto it = solutions.find(level->id);
    if (it == solutions.end()) {
      report.problems.push_back("level " + std::to_string(level->id) + ": no witness layout");
      continue;
    }
    // Limits are checked apart from the play: a level over its limits is still played, its
    // `check.ok` can stay true, and only the problems list and the progress line show the failure.
    const auto limits = CheckLimits(*level, it->second, harness.board().rules());
    report.problems.insert(report.problems.end(), limits.begin(), limits.end());
    LevelCheck check = harness.Check(*level, it->second);
    if (!check.ok) report.problems.push_back("level " + std::to_string(level->id) + ": " + check.problem);
    if (progress) {
      std::ostringstream line;
      line << "level " << level->id << ": " << (check.ok && limits.empty() ? "ok" : "FAILED") << ", "
           << check.ropesBuilt << " ropes, start " << check.startCollisions << " in collision, solved after "
           << check.drops << " drops";
      progress(line.str());
    }
    report.levels.push_back(std::move(check));
  }
  return report;
}

}  // namespace levelgen
