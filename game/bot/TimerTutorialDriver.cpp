// Level 4's timer tutorial, over the round: the bot follows its prompts as a
// player would. It taps the intro card to move on, and when asked to use the
// time booster it presses the booster the arrow points at; in between (the
// flights, the fade-out) it waits. The round's driver plays once the
// tutorial has gone.
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/core/TutorialController.h"

namespace {

class TimerTutorialDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the timer tutorial"; }
  bool Recognises(const BotContext& ctx) const override {
    auto* tutorial = ctx.FindActive<TutorialController>();
    return tutorial && tutorial->TutorialShown() && !ctx.SplashShown();
  }

  engine::Task<void> Act(BotContext& ctx) override {
    auto* tutorial = ctx.FindActive<TutorialController>();
    if (tutorial->WaitsForTap() && tutorial->overflow) {
      ctx.Tap(*tutorial->overflow);
      co_await engine::WaitSeconds(0.2);
    } else if (tutorial->readyToUse && !tutorial->tutorialCompleted && tutorial->boosterTimerButton) {
      auto press = ctx.Press(BotContext::CentreOf(tutorial->boosterTimerButton->gameObject()));
      co_await press;
      co_await engine::WaitSeconds(0.2);
    } else {
      co_await engine::NextFrame{};
    }
  }
};

}  // namespace

std::unique_ptr<BotDriver> MakeTimerTutorialDriver() { return std::make_unique<TimerTutorialDriver>(); }
