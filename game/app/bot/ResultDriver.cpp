// The result screen: reports the level and presses on as a player would.
#include "game/app/bot/BotContext.h"
#include "game/app/bot/BotDriver.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_Base.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

const char* StateName(int s) {
  static const char* names[] = {"State3stars",          "State3starsTutorial", "State3starsNoSpace",
                                "State2stars",          "State1star",          "State2starsNoRewards",
                                "State3starsNoRewards", "State3starsNoCatInHaven"};
  return s >= 0 && s < 8 ? names[s] : "unknown";
}

class ResultDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the result screen"; }
  bool ShowsResult() const override { return true; }
  bool Recognises(const BotContext& ctx) const override {
    return ctx.FindActive<VictoryScreen_Base>() && !ctx.SplashShown();
  }

  engine::Task<void> Act(BotContext& ctx) override {
    auto* result = ctx.FindActive<VictoryScreen_Base>();
    // One line per shown result screen.
    if (reported_.get() != result) {
      reported_ = result;
      const int level = result->levelCompleted;
      auto record = UserCoreProgressContainer::Instance().GetLevelProgressById(level);
      ctx.ReportLevel(level, record ? record->stars : 0, ctx.lastTimeLeft,
                      StateName(VictoryScreen_SceneController::activeScenario));
      co_await engine::WaitSeconds(0.5);
    }
    // To the shelter when there is something to do there (not after the last
    // level: the bot stops at the screen that follows the last result).
    if (!ctx.AllLevelsPlayed() && BotWantsShelter() && ctx.Tappable(result->shelter.get())) {
      ctx.Tap(*result->shelter);
      co_await engine::WaitSeconds(0.3);
      co_return;
    }
    // On to the next level, also after the last one played, so that the
    // player is left where a player pressing play would be.
    engine::GameObject* play = result->playButton ? result->playButton.get() : result->nextButton.get();
    if (ctx.Tappable(play)) ctx.Tap(*play);
    co_await engine::WaitSeconds(0.3);
  }

 private:
  engine::Ref<VictoryScreen_Base> reported_;
};

}  // namespace

std::unique_ptr<BotDriver> MakeResultDriver() { return std::make_unique<ResultDriver>(); }
