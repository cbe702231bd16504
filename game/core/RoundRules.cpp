#include "game/core/RoundRules.h"

#include "game/common/Layers.h"
#include "game/data/CatsConfig.h"
#include "game/data/SaturatingMath.h"

namespace {

// Wins of the levels before this one show the no-prize screens; this one
// shows the screen that teaches the prizes (on its first win).
constexpr int kPrizeTutorialLevel = 3;
// Cats are added to the shelter only once the player has passed this level.
constexpr int kLastLevelWithoutCat = 4;

ResultScreen ChooseScreen(const RoundFacts& f, const RoundOutcome& o) {
  constexpr int kFirstRewardLevel = CatsConfig::Core::MIN_LEVEL_FOR_REWARDS;
  if (o.stars == 2)
    return o.maxLevelAfter - 1 >= kFirstRewardLevel ? ResultScreen::TwoStars : ResultScreen::TwoStarsNoRewards;
  if (o.stars != 3) return ResultScreen::OneStar;
  if (f.level < kPrizeTutorialLevel) return ResultScreen::ThreeStarsNoRewards;
  if (f.level == kPrizeTutorialLevel)
    return f.replay ? ResultScreen::ThreeStarsNoRewards : ResultScreen::ThreeStarsTutorial;
  if (o.catRecorded) return ResultScreen::ThreeStars;
  if (!f.catAlreadyWon && o.shelterFull) return ResultScreen::ThreeStarsNoSpace;
  return ResultScreen::ThreeStarsNoCatInHaven;
}

}  // namespace

RoundOutcome DecideRoundOutcome(const RoundFacts& f) {
  RoundOutcome o;
  o.level = f.level;
  o.replay = f.replay;
  o.catKind = f.catKind;
  // The first win of the time tutorial's level always counts three stars.
  o.stars = f.level == Layers::TIMER_TUTORIAL_LEVEL && !f.recordedStars ? 3 : f.timerStars;
  // The win opens the next level when it was played at the highest level reached.
  o.maxLevelAfter = f.maxLevelBefore == f.level ? SaturatingMath::Add(f.maxLevelBefore, 1) : f.maxLevelBefore;
  o.shelterFull = f.catRefused || !f.slots || f.catsWaiting >= *f.slots;
  o.catRecorded = o.stars > 2 && !f.catAlreadyWon && !o.shelterFull;
  o.catAdded = o.catRecorded && f.catKindKnown && o.maxLevelAfter > kLastLevelWithoutCat;
  o.screen = ChooseScreen(f, o);
  return o;
}
