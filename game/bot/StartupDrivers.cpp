// The first-run screens: the privacy policy and the intro comics.
#include "game/app/ComicsController.h"
#include "game/app/PolicyScript.h"
#include "game/bot/BotContext.h"
#include "game/bot/BotDriver.h"

namespace {

// Ticks the policy box, then presses play.
class PolicyDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the privacy policy"; }
  // Act uses the screen it finds without a null check, so it may run only after this has returned
  // true.
  bool Recognises(const BotContext& ctx) const override { return ctx.FindActive<PolicyScript>() && !ctx.SplashShown(); }
  engine::Task<void> Act(BotContext& ctx) override {
    auto* policy = ctx.FindActive<PolicyScript>();
    // One act makes at most one tap. While the box is off the bot taps it; the play button gets
    // its tap on a later act, once the box reads on. A policy screen with no box goes straight to
    // the button.
    if (policy->PolicyChecked && !policy->PolicyChecked->isOn())
      ctx.Tap(policy->PolicyChecked->gameObject());
    else if (policy->PolicyPlayBtn)
      ctx.Tap(policy->PolicyPlayBtn->gameObject());
    co_await engine::WaitSeconds(0.3);
  }
};

// Turns the comics' pages.
class ComicsDriver final : public BotDriver {
 public:
  const char* ScreenName() const override { return "the intro comics"; }
  bool Recognises(const BotContext& ctx) const override {
    return ctx.FindActive<ComicsController>() && !ctx.SplashShown();
  }
  engine::Task<void> Act(BotContext& ctx) override {
    auto* comics = ctx.FindActive<ComicsController>();
    // Without a wrapper nothing is tapped, but the wait below still runs, so the act does not
    // finish at once.
    if (comics->pagesWrapper) ctx.Tap(comics->pagesWrapper->transform().position());
    co_await engine::WaitSeconds(0.4);
  }
};

}  // namespace

std::unique_ptr<BotDriver> MakePolicyDriver() { return std::make_unique<PolicyDriver>(); }
std::unique_ptr<BotDriver> MakeComicsDriver() { return std::make_unique<ComicsDriver>(); }
