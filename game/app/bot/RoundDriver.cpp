// A round: drags every cat to its place in the level's known solution.
#include <map>

#include "engine/runtime.h"
#include "game/app/bot/BotContext.h"
#include "game/app/bot/BotDriver.h"
#include "game/app/bot/LevelSolutions.h"
#include "game/core/CoreGameController.h"
#include "game/data/UserCoreProgressContainer.h"

namespace {

using engine::Vec2;

// A level position (design units, y down from the top) on the screen.
Vec2 ScreenOf(Vec2 level) {
  const float s = engine::Screen::width() / 720.0f;
  return {level.x * s, (1280 - level.y) * s};
}

CoreGameController* PlayableRound(const BotContext& ctx) {
  auto* round = ctx.FindActive<CoreGameController>();
  if (!round || ctx.SplashShown() || round->countdownRunning() || !round->board()) return nullptr;
  if (round->board()->catDots().empty() || round->board()->isGameFinished()) return nullptr;
  return round;
}

class RoundDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "a round"; }
  bool Recognises(const BotContext& ctx) const override { return PlayableRound(ctx) != nullptr; }

  engine::Task<void> Act(BotContext& ctx) override {
    if (solutions_.empty()) solutions_ = LoadLevelSolutions();
    CoreGameController* round = PlayableRound(ctx);
    const int level = UserCoreProgressContainer::Instance().GetActiveLevel();
    auto solution = solutions_.find(level);
    if (solution == solutions_.end()) {
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + " has no known solution");
      co_return;
    }
    const auto& cats = round->board()->catDots();
    for (std::size_t i = 0; i < cats.size() && i < solution->second.size(); ++i) {
      if (round->board()->isGameFinished()) break;
      engine::GameObject* cat = cats[i].get();
      if (!cat) continue;
      auto drag = ctx.Drag(cat->transform().position(), ScreenOf(solution->second[i]), ctx.settings().dragSeconds);
      co_await drag;
      co_await engine::NextFrame{};
    }
    if (round->timer()) ctx.lastTimeLeft = round->timer()->GetTimeLeft();
    if (!round->board()->isGameFinished())
      ctx.Fail(ScreenName(), "level " + std::to_string(level) + ": the board was not solved");
  }

 private:
  // Level number to the cats' places, in the board's cat order and in level coordinates until
  // BoardPositionOfLevel converts them.
  std::map<int, std::vector<Vec2>> solutions_;
};

}  // namespace

std::unique_ptr<BotDriver> MakeRoundDriver() { return std::make_unique<RoundDriver>(); }
