// A round: drags the cats to their places in the level's known solution. The
// board's core says where each cat is on screen, which cats still have to
// move, and whether the known places do solve the board.
#include <map>

#include "engine/runtime.h"
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/bot/LevelSolutions.h"
#include "game/core/BoardState.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

using engine::Vec2;

// Gives the round only while its board can be played, else null. Recognises and Act share this
// test, and Act uses the result unchecked because LevelBot calls it right after Recognises said
// yes.
CoreGameController* PlayableRound(const BotContext& ctx) {
  auto* round = ctx.FindActive<CoreGameController>();
  if (!round || ctx.SplashShown() || round->countdownRunning() || round->boardCovered() || !round->board())
    return nullptr;
  if (round->board()->catDots().empty() || round->board()->isGameFinished()) return nullptr;
  return round;
}

class RoundDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "a round"; }
  bool Recognises(const BotContext& ctx) const override { return PlayableRound(ctx) != nullptr; }

  engine::Task<void> Act(BotContext& ctx) override {
    // Read on the first round and kept for later ones; an empty result is loaded again next time.
    if (solutions_.empty()) solutions_ = LoadLevelSolutions();
    CoreGameController* round = PlayableRound(ctx);
    const int level = UserCoreProgressContainer::Instance().GetActiveLevel();
    auto solution = solutions_.find(level);
    if (solution == solutions_.end()) {
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + " has no known solution");
      co_return;
    }
    CoreGameLogicHandler& board = *round->board();
    const BoardRules& rules = board.rules();
    // A copy, so the known places can be tried out without moving the cats on the live board.
    BoardState solved = board.state();
    // Must come before the loops below, which use one index for both lists.
    if (solution->second.size() != solved.cats.size()) {
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + ": the known solution does not fit the board");
      co_return;
    }
    for (std::size_t i = 0; i < solved.cats.size(); ++i)
      solved.cats[i] = BoardPositionOfLevel(solution->second[i], rules);
    // Tested before the first drag, so a solution that fails leaves the board untouched.
    if (!IsSolved(solved)) {
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + ": the known solution leaves ropes in collision");
      co_return;
    }
    for (std::size_t i = 0; i < solved.cats.size(); ++i) {
      // The board may be solved before every cat has been moved; the remaining drags are then
      // skipped.
      if (board.isGameFinished()) break;
      const Vec2 at = board.state().cats[i];
      // Measured in board units: a cat 0.3 away stays, one exactly 0.5 away is dragged.
      if (Vec2::Distance(at, solved.cats[i]) < 0.5f) continue;  // already in its place
      const float width = engine::Screen::width();
      // Both ends are turned from board to screen positions, since the pointer works in pixels.
      auto drag = ctx.Drag(ScreenOfBoard(at, width, rules), ScreenOfBoard(solved.cats[i], width, rules),
                           ctx.settings().dragSeconds);
      co_await drag;
      co_await engine::NextFrame{};
    }
    // Kept in the context for ResultDriver, which prints it with the level's result.
    if (round->timer()) ctx.lastTimeLeft = round->timer()->GetTimeLeft();
    if (!board.isGameFinished())
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + ": the board was not solved");
  }

 private:
  std::map<int, std::vector<Vec2>> solutions_;
};

}  // namespace

std::unique_ptr<BotDriver> MakeRoundDriver() { return std::make_unique<RoundDriver>(); }
