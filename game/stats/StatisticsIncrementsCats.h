#pragma once
// Map and progress analytics: events filed under the current city, and for
// progress events also under the active level.
//
//   map:      "map"      { "city_id_<C>": { name: 1 } }
//   progress: "progress" { "city_id_<C>": { "level_id_<L>": { name: value } } }
//
// C is UserCoreProgressContainer's current map city, L its active level. A few
// progress events are copied into the "new_users" group during the first levels.
#include <string>

#include "game/common/StatisticIncrement.h"

class StatisticsIncrementsCats : public StatisticIncrement {
 public:
  static StatisticsIncrementsCats& Instance();

  void IncrementMap(const std::string& eventName);
  void IncrementMapOpened();
  void IncrementMapPlayClicked();
  void IncrementMapNextCityButtonClicked();
  void IncrementCityUnlocked();
  void IncrementMapAllLevelsAnyStarsNotEnough();
  void IncrementMapAllLevels3StarsNotEnough();
  // "not full" while fewer cats wait than the current shelter level's capacity.
  void IncrementMapHavenOpened();
  void IncrementMapLevelStarted(int levelId);

  void IncrementProgress(const std::string& eventName, int value);
  // The "new_users" copies: level loaded up to level 5, level completed up to
  // level 15, timer used on level 4.
  void IncrementProgressNewUsers(const std::string& eventName, int value, int levelId);
  void IncrementProgressLevelLoaded();
  void IncrementProgressLevelCompleted();
  void IncrementProgressLevelCompletedWithStars(int starsCount, bool isRerun);
  void IncrementProgressLevelCompletedRerunWithStarsAtStart(int starsCount);
  void IncrementProgressLevelRerunFromPause();
  void IncrementProgressScissorsUsed();
  void IncrementProgressTimerUsed();
  void IncrementProgressPauseOpened();
  void IncrementProgressMapFromPause();

 private:
  StatisticsIncrementsCats() = default;
};
