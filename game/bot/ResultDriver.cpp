// The result screen: reports the level, takes the prizes as a player would
// (the take button, then it waits for the drops to land) and presses on with
// the button the screen offers.
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_Base.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

const char* StateName(int s) {
  static const char* names[] = {
      "State3stars", "State3starsTutorial",  "State3starsNoSpace",   "State2stars",
      "State1star",  "State2starsNoRewards", "State3starsNoRewards", "State3starsNoCatInHaven"};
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
      const RoundOutcome& outcome = VictoryScreen_SceneController::OutcomeOf(result->gameObject());
      ctx.ReportLevel(result->levelCompleted, outcome.stars, ctx.lastTimeLeft,
                      StateName(static_cast<int>(outcome.screen)));
    }
    // The prizes first: the screen goes on by itself once the drops have landed.
    engine::GameObject* take = result->rewardsWrapper ? result->rewardsWrapper->Find("TakeButton") : nullptr;
    if (ctx.Tappable(take)) {
      ctx.Tap(*take);
      co_await engine::WaitSeconds(0.5);
      co_return;
    }
    if (engine::GameObject* button = ButtonToPress(ctx, *result)) {
      ctx.Tap(*button);
      co_await engine::WaitSeconds(0.5);
      co_return;
    }
    // The sequence is still playing.
    co_await engine::WaitSeconds(0.1);
  }

 private:
  // The button a player pressing on would take, among those the screen offers
  // now. The shelter, which the cat flies into, is a way on only once the
  // screen's last buttons are up, or when it calls for the player with its
  // exclamation mark (the first cat's screen ends with the shelter alone).
  static engine::GameObject* ButtonToPress(const BotContext& ctx, const VictoryScreen_Base& result) {
    auto offered = [&ctx](const engine::Ref<engine::GameObject>& b) {
      return ctx.Tappable(b.get()) ? b.get() : nullptr;
    };
    if (engine::GameObject* next = offered(result.nextButton)) return next;
    engine::GameObject* play = offered(result.playButton);
    engine::GameObject* map = offered(result.mapButton);
    engine::GameObject* shelter = offered(result.shelter);
    engine::GameObject* exclamation = shelter ? shelter->Find("Exclamation") : nullptr;
    const bool calling = exclamation && exclamation->activeInHierarchy();
    const bool finished = play || map || offered(result.reloadButton) || calling;
    if (!finished) return nullptr;
    // Not after the last level asked for: the bot stops at the screen that
    // follows the last result, and a visit is the next run's business.
    if (shelter && (calling || (BotWantsShelter() && !ctx.AllLevelsPlayed()))) return shelter;
    auto& progress = UserCoreProgressContainer::Instance();
    // The end of a city whose successor is closed: the way on is the map.
    if (map && progress.IsCityLastLevel() && !progress.IsCityOpened()) return map;
    return play ? play : map;
  }

  engine::Ref<VictoryScreen_Base> reported_;
};

}  // namespace

std::unique_ptr<BotDriver> MakeResultDriver() { return std::make_unique<ResultDriver>(); }
