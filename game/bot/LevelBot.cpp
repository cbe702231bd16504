#include "game/bot/LevelBot.h"

#include "engine/runtime.h"
#include "game/bot/BotDriver.h"
#include "game/debug/TesterOptions.h"

void LevelBot::Start() { StartCoroutine(Play()); }

engine::Routine LevelBot::Play() {
  BotContext ctx(gameObject().scene(), settings);
  auto drivers = MakeBotDrivers();
  while (!ctx.failed()) {
    // A tester's start option may still be arranging the start: the screens
    // it passes through are not the player's to use.
    auto* option = ctx.FindActive<StartLevelOption>();
    BotDriver* driver = nullptr;
    for (auto& d : drivers)
      if (!(option && option->arranging()) && d->Recognises(ctx)) {
        driver = d.get();
        break;
      }
    // After the last level the bot presses on once more, so that the player
    // is left where a player would be, and stops when that screen is up.
    if (ctx.AllLevelsPlayed() && driver && !driver->ShowsResult()) break;
    if (engine::Time::time() - ctx.lastProgressTime() > ctx.settings().stuckSeconds) {
      ctx.Fail(driver ? driver->ScreenName() : "no screen the bot knows",
               "no level finished in " + std::to_string(static_cast<int>(ctx.settings().stuckSeconds)) + " s");
      break;
    }
    if (!driver) {
      co_await engine::WaitSeconds(0.1);
      continue;
    }
    auto act = driver->Act(ctx);
    co_await act;
  }
  if (engine::Runtime* rt = engine::Runtime::Current()) rt->RequestQuit(ctx.failed() ? 1 : 0);
}
