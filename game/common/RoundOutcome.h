#pragma once
// A won round's outcome, decided once by the round (core/RoundRules.h) and
// handed with the switch to the result layer, which shows it. The round
// records what the outcome says; the result screens read nothing of the round
// but this.
#include <optional>

// The eight result screens; the value is the screen's place in the result
// layer's list of states.
enum class ResultScreen : int {
  ThreeStars = 0,
  ThreeStarsTutorial = 1,
  ThreeStarsNoSpace = 2,
  TwoStars = 3,
  OneStar = 4,
  TwoStarsNoRewards = 5,
  ThreeStarsNoRewards = 6,
  ThreeStarsNoCatInHaven = 7,
};

struct RoundOutcome {
  int level = 0;
  // The stars recorded and shown: the first win of the time tutorial's level
  // counts three whatever the timer says.
  int stars = 3;
  bool replay = false;
  // The highest level reached once this win has opened the next one.
  int maxLevelAfter = 0;
  // The level's record takes its cat (three stars, none won before, a free slot).
  bool catRecorded = false;
  // A cat goes into the shelter. Only past the fourth level and for a known
  // kind: a cat recorded on an earlier level is not added (kept as it is).
  bool catAdded = false;
  // The shelter has no free slot for one more cat.
  bool shelterFull = false;
  // The kind of the level's cat, whom the result screens show (in its coat).
  int catKind = 1;
  ResultScreen screen = ResultScreen::ThreeStarsTutorial;
};
