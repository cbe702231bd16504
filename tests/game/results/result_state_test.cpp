// Which result screen a won round leads to.
#include <gtest/gtest.h>

#include <string>

#include "game/results/VictoryScreen_SceneController.h"

namespace {

using C = VictoryScreen_SceneController;
constexpr C::States k3 = C::State3stars, kTut = C::State3starsTutorial, kNoSpace = C::State3starsNoSpace,
                    k2 = C::State2stars, k1 = C::State1star, k2No = C::State2starsNoRewards,
                    k3No = C::State3starsNoRewards, kNoCat = C::State3starsNoCatInHaven;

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

C::States Choose(int stars, int level, const Situation& s, int maxLevelAfter) {
  // The round controller's rule: a cat is due on a three-star win of a level
  // that has not given one, when the shelter has a free slot.
  const bool catDue = stars == 3 && !s.hadCat && !s.full;
  return C::ChooseState(stars, level, s.rerun, s.hadCat, s.full, catDue, maxLevelAfter);
}

TEST(ResultState, TableOverStarsLevelsReplaysCatsAndShelterSpace) {
  struct Row {
    int stars, level;
    C::States expected[6];  // per kSituations
  };
  const Row rows[] = {
      {2, 1, {k2No, k2No, k2, k2, k2, k2}},
      {2, 2, {k2No, k2No, k2, k2, k2, k2}},
      {2, 3, {k2No, k2No, k2, k2, k2, k2}},
      {2, 4, {k2, k2, k2, k2, k2, k2}},
      {2, 5, {k2, k2, k2, k2, k2, k2}},
      {2, 9, {k2, k2, k2, k2, k2, k2}},
      {2, 12, {k2, k2, k2, k2, k2, k2}},
      // Levels 1 and 2 record the cat but show no rewards.
      {3, 1, {k3No, k3No, k3No, k3No, k3No, k3No}},
      {3, 2, {k3No, k3No, k3No, k3No, k3No, k3No}},
      {3, 3, {kTut, kTut, k3No, k3No, k3No, k3No}},
      // Level 4's first win, whatever the timer gave, arrives here as 3 stars.
      {3, 4, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 5, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 9, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
      {3, 12, {k3, kNoSpace, k3, kNoSpace, kNoCat, kNoCat}},
  };
  for (const Row& row : rows)
    for (int i = 0; i < 6; ++i) {
      const Situation& s = kSituations[i];
      SCOPED_TRACE(std::to_string(row.stars) + " stars, level " + std::to_string(row.level) + ", situation " +
                   std::to_string(i));
      EXPECT_EQ(Choose(row.stars, row.level, s, s.rerun ? 13 : row.level + 1), row.expected[i]);
    }

  for (int stars : {0, 1, 4})
    for (int level : {1, 2, 3, 4, 5, 9, 12})
      for (const Situation& s : kSituations) {
        SCOPED_TRACE(std::to_string(stars) + " stars, level " + std::to_string(level));
        EXPECT_EQ(Choose(stars, level, s, s.rerun ? 13 : level + 1), k1);
      }
}

TEST(ResultState, TwoStarsShowRewardsOnceTheHighestLevelHasPassedTheFirstRewardLevel) {
  const Situation first{false, false, false}, replay{true, false, false};
  EXPECT_EQ(Choose(2, 3, first, 4), k2No);
  EXPECT_EQ(Choose(2, 3, replay, 4), k2No);
  EXPECT_EQ(Choose(2, 3, replay, 5), k2);
  EXPECT_EQ(Choose(2, 1, replay, 5), k2);
  EXPECT_EQ(Choose(2, 4, first, 5), k2);
}

}  // namespace
