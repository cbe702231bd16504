// The pause popup over a round: resumes the round.
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"
#include "game/core/PausePopupController.h"

namespace {

class PauseDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the pause popup"; }
  bool Recognises(const BotContext& ctx) const override {
    return ctx.FindActive<PausePopupController>() && !ctx.SplashShown();
  }
  engine::Task<void> Act(BotContext& ctx) override {
    auto* popup = ctx.FindActive<PausePopupController>();
    engine::GameObject* resume = popup->playButton ? &popup->playButton->gameObject() : nullptr;
    // The close button stands in only when the popup has no play button, not when that button
    // cannot be tapped.
    if (!resume && popup->closeButton) resume = &popup->closeButton->gameObject();
    // Also catches a popup with neither button, since Tappable is false for null; the dereference
    // below depends on it.
    if (!ctx.Tappable(resume)) {
      ctx.Fail(ScreenName(), "no button resumes the round");
      co_return;
    }
    ctx.Tap(*resume);
    // Lets the tap take effect before LevelBot asks the drivers again.
    co_await engine::WaitSeconds(0.3);
  }
};

}  // namespace

std::unique_ptr<BotDriver> MakePauseDriver() { return std::make_unique<PauseDriver>(); }
