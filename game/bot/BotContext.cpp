/*
 * Puts the bot's touches into the engine's input, tells whether an object can take a tap, and
 * keeps the account of the run. Tap, Press and Drag queue their events under one pointer id, so
 * one gesture must end before the next begins. ReportLevel and Fail set the count, the progress
 * time and the failed flag that LevelBot's loop reads to decide when to stop.
 */
#include "game/bot/BotContext.h"

#include <algorithm>
#include <cstdio>

#include "engine/input/input.h"
#include "engine/runtime.h"
#include "game/app/TapReach.h"

namespace {
constexpr int kBotPointer = 7;
}

bool BotContext::SplashShown() const {
  engine::GameObject* splash = scene_.root().Find("Splash");
  return splash && splash->activeInHierarchy();
}

engine::Vec2 BotContext::CentreOf(const engine::GameObject& object) { return ::CentreOf(object); }

bool BotContext::Tappable(const engine::GameObject* object) const {
  // Null gives false, so callers can pass the result of a failed lookup straight in.
  return object && object->activeInHierarchy() && !SplashShown() && TapReaches(*object);
}

std::string BotContext::ActiveLayers() const {
  std::string out;
  if (engine::GameObject* layers = scene_.root().Find("Layers"))
    for (std::size_t i = 0; i < layers->childCount(); ++i)
      if (layers->GetChild(i)->activeSelf()) out += (out.empty() ? "" : ", ") + layers->GetChild(i)->name();
  return out.empty() ? "no layer" : out;
}

void BotContext::Tap(engine::Vec2 at) const {
  engine::Input& input = engine::Input::Get();
  input.QueueDown(kBotPointer, at);
  input.QueueUp(kBotPointer, at);
}

engine::Task<void> BotContext::Press(engine::Vec2 at, int frames) const {
  engine::Input& input = engine::Input::Get();
  input.QueueDown(kBotPointer, at);
  for (int k = 0; k < frames; ++k) co_await engine::NextFrame{};
  input.QueueUp(kBotPointer, at);
  co_await engine::NextFrame{};
}

engine::Task<void> BotContext::Drag(engine::Vec2 from, engine::Vec2 to, float seconds) const {
  engine::Input& input = engine::Input::Get();
  // One step per frame at 60 a second: 0.25 s gives 15 steps. At a lower frame rate the drag takes
  // longer. The floor of 2 keeps the division below from dividing by zero.
  const int steps = std::max(2, static_cast<int>(seconds * 60));
  input.QueueDown(kBotPointer, from);
  co_await engine::NextFrame{};
  for (int k = 1; k <= steps; ++k) {
    // k runs from 1 to steps, so the last move lands on the target before the release.
    input.QueueMove(kBotPointer, engine::Vec2::Lerp(from, to, static_cast<float>(k) / steps));
    co_await engine::NextFrame{};
  }
  input.QueueUp(kBotPointer, to);
  co_await engine::NextFrame{};
}

void BotContext::ReportLevel(int level, int stars, float timeLeft, const std::string& resultState) {
  std::printf("level %d: stars %d, time left %.2f, result %s\n", level, stars, timeLeft, resultState.c_str());
  std::fflush(stdout);
  ++levelsFinished_;
  lastProgress_ = engine::Time::time();
}

void BotContext::Fail(const std::string& screen, const std::string& why) {
  // Only the first failure is printed. The caller still has to return by itself.
  if (failed_) return;
  failed_ = true;
  std::printf("bot stopped on %s: %s (active layers: %s)\n", screen.c_str(), why.c_str(), ActiveLayers().c_str());
  std::fflush(stdout);
}
