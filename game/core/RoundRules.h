#pragma once
// The round's rule for its outcome: what a won round records and which result
// screen shows, as a pure function of what the round knows when its board
// comes free. The round gathers the facts, records the outcome and hands it
// to the result layer with the switch.
#include <optional>

#include "game/common/RoundOutcome.h"

// What the round knows when its board comes free.
struct RoundFacts {
  int level = 0;
  // The stars the timer shows (0 once the countdown has run out).
  int timerStars = 0;
  // The level had a result before this round, with these stars and this cat flag.
  std::optional<int> recordedStars;
  bool catAlreadyWon = false;
  // The player started this round as a replay of a level with stars.
  bool replay = false;
  // Cats waiting in the shelter, and the slots of its current level (none
  // when the configuration has no such shelter level: then there is no room).
  int catsWaiting = 0;
  std::optional<int> slots;
  // The highest level reached, before this win opens the next one.
  int maxLevelBefore = 0;
  // The configuration knows the kind of cat the level gives.
  bool catKindKnown = true;
  // The shelter refused the cat when the round added it.
  bool catRefused = false;
};

// The round's outcome, from the facts alone.
RoundOutcome DecideRoundOutcome(const RoundFacts& facts);
