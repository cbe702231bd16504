#pragma once
// One screen the bot knows how to use. The bot asks its drivers in order
// which one sees its screen in front and ready, and lets that one act once
// (a tap, a whole round, a visit); then it looks again.
#include <memory>
#include <vector>

#include "engine/time/routine.h"

class BotContext;

class BotDriver {
 public:
  virtual ~BotDriver() = default;
  // The screen's name, for the bot's messages.
  virtual const char* ScreenName() const = 0;
  // This driver's screen is in front and takes input now.
  virtual bool Recognises(const BotContext& ctx) const = 0;
  // Acts on the screen once; may call ctx.Fail when it cannot go on.
  virtual engine::Task<void> Act(BotContext& ctx) = 0;
  // A level's result screen: the bot, once it has played all its levels,
  // presses on from it and stops at the screen that follows.
  virtual bool ShowsResult() const { return false; }
};

// Every driver, in the order they are asked: overlays before the screens under them.
std::vector<std::unique_ptr<BotDriver>> MakeBotDrivers();

// The drivers, one factory per screen (each in its own file).
std::unique_ptr<BotDriver> MakePolicyDriver();
std::unique_ptr<BotDriver> MakeComicsDriver();
std::unique_ptr<BotDriver> MakeTimerTutorialDriver();
std::unique_ptr<BotDriver> MakeRoundDriver();
std::unique_ptr<BotDriver> MakeResultDriver();
std::unique_ptr<BotDriver> MakePauseDriver();
std::unique_ptr<BotDriver> MakeLobbyDriver();
std::unique_ptr<BotDriver> MakeMapDriver();
std::unique_ptr<BotDriver> MakeShelterDriver();

// Whether a player would go to the shelter now: a cat there is ready for a
// family, or a resource the player holds meets a need of a waiting cat
// (ShelterDriver.cpp). The screens that lead to the shelter ask it.
bool BotWantsShelter();
