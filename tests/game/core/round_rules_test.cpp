// The round's outcome: what a won round records and which result screen shows.
#include "game/core/RoundRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

using S = ResultScreen;
constexpr S k3 = S::ThreeStars, kTut = S::ThreeStarsTutorial, kNoSpace = S::ThreeStarsNoSpace, k2 = S::TwoStars,
            k1 = S::OneStar, k2No = S::TwoStarsNoRewards, k3No = S::ThreeStarsNoRewards,
            kNoCat = S::ThreeStarsNoCatInHaven;

// The situations a level can be won in. A level that gave its cat was won
// with three stars before, so it is always a replay. A replaying player has
// since reached level 13; a first win moves the highest level to level + 1.
struct Situation {
  bool rerun, hadCat, full;
};
constexpr Situation kSituations[] = {
    {false, false, false}, {false, false, true},  // first win: shelter free / full
    {true, false, false},  {true, false, true},   // replay, no cat yet
    {true, true, false},   {true, true, true},    // replay, cat given before
};

RoundFacts Facts(int stars, int level, const Situation& s) {
  RoundFacts f;
  f.level = level;
  f.timerStars = stars;
  f.replay = s.rerun;
  if (s.rerun) f.recordedStars = 3;
  f.catAlreadyWon = s.hadCat;
  f.slots = 6;
  f.catsWaiting = s.full ? 6 : 2;
  f.maxLevelBefore = s.rerun ? 13 : level;
  return f;
}

TEST(RoundOutcome, ScreenTableOverStarsLevelsReplaysCatsAndShelterSpace) {
  struct Row {
    int stars, level;
    S expected[6];  // per kSituations
  };
  const Row rows[] = {
      {2, 1, {k2No, k2No, k2, k2, k2, k2}},
      {2, 2, {k2No, k2No, k2, k2, k2, k2}},
      {2, 3, {k2No, k2No, k2, k2, k2, k2}},
      {2, 5, {k2, k2, k2, k2, k2, k2}},
      {2, 9, {k2, k2, k2, k2, k2, k2}},
      {2, 12, {k2, k2, k2, k2, k2, k2}},
      // Levels 1 and 2 record the cat but show no rewards.
      {3, 1, {k3No, k3No, k3No, k3No, k3No, k3No}},
      {3, 2, {k3No, k3No, k3No, k3No, k3No, k3No}},
      {3, 3, {kTut, kTut, k3No, k3No, k3No, k3No}},
      {3, 4, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 5, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 9, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 12, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
  };
  for (const Row& row : rows)
    for (int i = 0; i < 6; ++i) {
      SCOPED_TRACE(std::to_string(row.stars) + " stars, level " + std::to_string(row.level) + ", situation " +
                   std::to_string(i));
      EXPECT_EQ(DecideRoundOutcome(Facts(row.stars, row.level, kSituations[i])).screen, row.expected[i]);
    }

  for (int stars : {0, 1, 4})
    for (int level : {1, 2, 3, 5, 9, 12})
      for (const Situation& s : kSituations) {
        SCOPED_TRACE(std::to_string(stars) + " stars, level " + std::to_string(level));
        const RoundOutcome o = DecideRoundOutcome(Facts(stars, level, s));
        EXPECT_EQ(o.screen, k1);
        EXPECT_EQ(o.stars, stars) << "the stars are recorded as the timer gave them";
        if (stars < 3) {
          EXPECT_FALSE(o.catRecorded);
        }
      }
}

TEST(RoundOutcome, TwoStarsShowRewardsOnceTheHighestLevelHasPassedTheFirstRewardLevel) {
  struct Case {
    int level, maxLevelBefore;
    bool replay;
    S expected;
  } cases[] = {
      {3, 3, false, k2No},  // the win opens level 4: no rewards yet
      {3, 4, true, k2No},   {3, 5, true, k2}, {1, 5, true, k2},
      {5, 5, false, k2},
  };
  for (const Case& c : cases) {
    RoundFacts f;
    f.level = c.level;
    f.timerStars = 2;
    f.replay = c.replay;
    if (c.replay) f.recordedStars = 2;
    f.maxLevelBefore = c.maxLevelBefore;
    f.slots = 6;
    EXPECT_EQ(DecideRoundOutcome(f).screen, c.expected) << "level " << c.level << ", highest " << c.maxLevelBefore;
  }
}

// The shelter's room decides the cat at its boundary: one free slot takes it.
TEST(RoundOutcome, ACatIsRecordedAndAddedWhileOneSlotIsFreeAndNotOnceTheSlotsAreFull) {
  struct Case {
    int catsWaiting;
    std::optional<int> slots;
    bool catAlreadyWon;
    bool full, recorded;
    S expected;
  } cases[] = {
      {5, 6, false, false, true, k3},         // slots - 1 waiting: the last slot takes the cat
      {6, 6, false, true, false, kNoSpace},   // slots waiting: full
      {7, 6, false, true, false, kNoSpace},
      {0, 0, false, true, false, kNoSpace},   // a shelter level without slots
      {0, std::nullopt, false, true, false, kNoSpace},  // no such shelter level: no room
      {5, 6, true, false, false, kNoCat},     // the level gave its cat before
      {6, 6, true, true, false, kNoCat},
  };
  for (const Case& c : cases) {
    RoundFacts f;
    f.level = 9;
    f.timerStars = 3;
    f.recordedStars = c.catAlreadyWon ? std::optional<int>(3) : std::nullopt;
    f.replay = c.catAlreadyWon;
    f.catAlreadyWon = c.catAlreadyWon;
    f.catsWaiting = c.catsWaiting;
    f.slots = c.slots;
    f.maxLevelBefore = c.catAlreadyWon ? 20 : 9;
    const RoundOutcome o = DecideRoundOutcome(f);
    SCOPED_TRACE(std::to_string(c.catsWaiting) + " waiting");
    EXPECT_EQ(o.catRecorded, c.recorded);
    EXPECT_EQ(o.catAdded, c.recorded);
    EXPECT_EQ(o.shelterFull, c.full);
    EXPECT_EQ(o.screen, c.expected);
  }
}

// A cat the shelter refuses when the round adds it is recorded as not won,
// and the result shows the full shelter.
TEST(RoundOutcome, ACatTheShelterRefusesIsNotRecordedAndTheResultShowsTheFullShelter) {
  RoundFacts f;
  f.level = 9;
  f.maxLevelBefore = 9;
  f.slots = 6;
  f.catsWaiting = 2;
  f.timerStars = 3;
  ASSERT_TRUE(DecideRoundOutcome(f).catAdded);
  f.catRefused = true;
  const RoundOutcome o = DecideRoundOutcome(f);
  EXPECT_FALSE(o.catRecorded);
  EXPECT_FALSE(o.catAdded);
  EXPECT_TRUE(o.shelterFull);
  EXPECT_EQ(o.screen, kNoSpace);
}

TEST(RoundOutcome, TwoStarsOrAnUnknownKindBringNoCat) {
  RoundFacts f;
  f.level = 9;
  f.maxLevelBefore = 9;
  f.slots = 6;
  f.timerStars = 2;
  EXPECT_FALSE(DecideRoundOutcome(f).catRecorded);
  f.timerStars = 3;
  f.catKindKnown = false;
  const RoundOutcome o = DecideRoundOutcome(f);
  EXPECT_TRUE(o.catRecorded);
  EXPECT_FALSE(o.catAdded) << "no cat of an unknown kind goes into the shelter";
}

// Cats go into the shelter only once the player has passed level 4; the
// record of an earlier level still takes the cat (as stored files have it).
TEST(RoundOutcome, CatsAreAddedFromTheWinThatPassesLevelFour) {
  struct Case {
    int level, maxLevelBefore;
    bool added;
  } cases[] = {{3, 3, false}, {4, 4, true}, {3, 9, true}, {2, 4, false}};
  for (const Case& c : cases) {
    RoundFacts f;
    f.level = c.level;
    f.timerStars = 3;
    f.recordedStars = c.level == 4 ? std::nullopt : std::optional<int>(1);
    f.maxLevelBefore = c.maxLevelBefore;
    f.slots = 6;
    const RoundOutcome o = DecideRoundOutcome(f);
    EXPECT_TRUE(o.catRecorded) << "level " << c.level;
    EXPECT_EQ(o.catAdded, c.added) << "level " << c.level << ", highest " << c.maxLevelBefore;
  }
}

TEST(RoundOutcome, TheFirstWinOfTheTimeTutorialLevelCountsThreeStarsAndAReplayWhatTheTimerGives) {
  for (int timer : {0, 1, 2, 3}) {
    RoundFacts f;
    f.level = 4;
    f.timerStars = timer;
    f.maxLevelBefore = 4;
    f.slots = 6;
    EXPECT_EQ(DecideRoundOutcome(f).stars, 3) << timer << " on the timer, first win";
    f.recordedStars = 1;
    f.replay = true;
    EXPECT_EQ(DecideRoundOutcome(f).stars, timer) << timer << " on the timer, replay";
    f.level = 5;
    f.recordedStars.reset();
    f.replay = false;
    EXPECT_EQ(DecideRoundOutcome(f).stars, timer) << "level 5";
  }
}

TEST(RoundOutcome, TheWinOpensTheNextLevelOnlyFromTheHighestAndNeverPastTheLargestNumber) {
  struct Case {
    int level, maxLevelBefore, maxLevelAfter;
  } cases[] = {{7, 7, 8}, {7, 9, 9}, {9, 7, 7}, {INT_MAX, INT_MAX, INT_MAX}};
  for (const Case& c : cases) {
    RoundFacts f;
    f.level = c.level;
    f.timerStars = 1;
    f.maxLevelBefore = c.maxLevelBefore;
    const RoundOutcome o = DecideRoundOutcome(f);
    EXPECT_EQ(o.maxLevelAfter, c.maxLevelAfter) << c.level << " at highest " << c.maxLevelBefore;
    EXPECT_EQ(o.level, c.level);
  }
}

}  // namespace
