/*
 * Builds nested analytics events from the player's current state and hands them to the inherited
 * Increment. The named methods only choose an event name; IncrementMap and IncrementProgress add
 * the city and level keys. Those keys are read from the containers at the moment of the call, so
 * an event must be sent before the city or active level moves on.
 */
#include "game/stats/StatisticsIncrementsCats.h"

#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"

namespace {
std::string CityKey() { return "city_id_" + std::to_string(UserCoreProgressContainer::Instance().GetCurCityId()); }
}  // namespace

// Hides the base class's Instance, so the two return different objects. Neither holds data.
StatisticsIncrementsCats& StatisticsIncrementsCats::Instance() {
  static StatisticsIncrementsCats instance;
  return instance;
}

void StatisticsIncrementsCats::IncrementMap(const std::string& eventName) {
  Increment(Events::GROUP_MAP, engine::ParamTree().Set(CityKey(), engine::ParamTree().Set(eventName, 1)));
}

void StatisticsIncrementsCats::IncrementMapOpened() { IncrementMap(Events::MAP_OPENED); }
void StatisticsIncrementsCats::IncrementMapPlayClicked() { IncrementMap(Events::MAP_PLAY_CLICKED); }
void StatisticsIncrementsCats::IncrementMapNextCityButtonClicked() { IncrementMap(Events::MAP_NEXT_CITY_CLICKED); }
void StatisticsIncrementsCats::IncrementCityUnlocked() { IncrementMap(Events::MAP_CITY_UNLOCKED); }
void StatisticsIncrementsCats::IncrementMapAllLevelsAnyStarsNotEnough() {
  IncrementMap(Events::MAP_ALL_LEVELS_ANY_STARS_NOT_ENOUGH);
}
void StatisticsIncrementsCats::IncrementMapAllLevels3StarsNotEnough() {
  IncrementMap(Events::MAP_ALL_LEVELS_3_STARS_NOT_ENOUGH);
}

void StatisticsIncrementsCats::IncrementMapHavenOpened() {
  const int level = UserHavenContainer::Instance().GetLevel();
  const int capacity = ConfigHavensContainer::Instance().GetHavenConfigByLevel(level)->level_capacity;
  // Strictly less: with capacity 4, three cats count as not full and four as full.
  const bool notFull = UserCatsContainer::Instance().GetCatsCount() < capacity;
  IncrementMap(notFull ? Events::MAP_HAVEN_OPENED_NOT_FULL : Events::MAP_HAVEN_OPENED_FULL);
}

void StatisticsIncrementsCats::IncrementMapLevelStarted(int levelId) {
  IncrementMap(Events::Fill(Events::MAP_LEVEL_X_STARTED, levelId));
}

void StatisticsIncrementsCats::IncrementProgress(const std::string& eventName, int value) {
  // Read once and used for both the nested event and its copy, so the two agree on the level.
  const int level = UserCoreProgressContainer::Instance().GetActiveLevel();
  engine::ParamTree byLevel;
  byLevel.Set("level_id_" + std::to_string(level), engine::ParamTree().Set(eventName, value));
  Increment(Events::GROUP_PROGRESS, engine::ParamTree().Set(CityKey(), std::move(byLevel)));
  // Runs for each progress event; most names match no condition there and send nothing more.
  IncrementProgressNewUsers(eventName, value, level);
}

void StatisticsIncrementsCats::IncrementProgressNewUsers(const std::string& eventName, int value, int levelId) {
  // The limit is inclusive: level 5 sends "new_users_level_loaded_5", level 6 sends no copy. The
  // three tests compare against different names, so one call makes at most one copy.
  if (eventName == Events::PROGRESS_LEVEL_LOADED && levelId <= 5)
    Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_LEVEL_LOADED + "_" + std::to_string(levelId), value);
  if (eventName == Events::PROGRESS_LEVEL_COMPLETED && levelId <= 15)
    Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_LEVEL_COMPLETED + "_" + std::to_string(levelId), value);
  if (eventName == Events::PROGRESS_TIMER_USED && levelId == 4)
    Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_TIMER_USED, value);
}

void StatisticsIncrementsCats::IncrementProgressLevelLoaded() { IncrementProgress(Events::PROGRESS_LEVEL_LOADED, 1); }
void StatisticsIncrementsCats::IncrementProgressLevelCompleted() {
  IncrementProgress(Events::PROGRESS_LEVEL_COMPLETED, 1);
}

void StatisticsIncrementsCats::IncrementProgressLevelCompletedWithStars(int starsCount, bool isRerun) {
  // A pointer, because a reference could not be set later in the switch. The default branch
  // ensures it is never null when dereferenced below.
  const std::string* name = nullptr;
  switch (starsCount) {
    case 2:
      name = isRerun ? &Events::PROGRESS_LEVEL_COMPLETED_RERUN_2_STARS : &Events::PROGRESS_LEVEL_COMPLETED_2_STARS;
      break;
    case 3:
      name = isRerun ? &Events::PROGRESS_LEVEL_COMPLETED_RERUN_3_STARS : &Events::PROGRESS_LEVEL_COMPLETED_3_STARS;
      break;
    default:  // 1, and any other count
      name = isRerun ? &Events::PROGRESS_LEVEL_COMPLETED_RERUN_1_STAR : &Events::PROGRESS_LEVEL_COMPLETED_1_STAR;
  }
  IncrementProgress(*name, 1);
}

void StatisticsIncrementsCats::IncrementProgressLevelCompletedRerunWithStarsAtStart(int starsCount) {
  // Same fallback as for completions: anything but 3 or 2, such as 0, takes the one-star name. All
  // three operands are constants of the same type, so the reference binds to the constant itself
  // and no copy is made.
  const std::string& name = starsCount == 3   ? Events::PROGRESS_LEVEL_COMPLETED_RERUN_3_STARS_STARTED
                            : starsCount == 2 ? Events::PROGRESS_LEVEL_COMPLETED_RERUN_2_STARS_STARTED
                                              : Events::PROGRESS_LEVEL_COMPLETED_RERUN_1_STAR_STARTED;
  IncrementProgress(name, 1);
}

void StatisticsIncrementsCats::IncrementProgressLevelRerunFromPause() {
  IncrementProgress(Events::PROGRESS_LEVEL_RERUN_FROM_PAUSE, 1);
}
void StatisticsIncrementsCats::IncrementProgressScissorsUsed() { IncrementProgress(Events::PROGRESS_SCISSORS_USED, 1); }
void StatisticsIncrementsCats::IncrementProgressTimerUsed() { IncrementProgress(Events::PROGRESS_TIMER_USED, 1); }
void StatisticsIncrementsCats::IncrementProgressPauseOpened() { IncrementProgress(Events::PROGRESS_PAUSE_OPENED, 1); }
void StatisticsIncrementsCats::IncrementProgressMapFromPause() {
  IncrementProgress(Events::PROGRESS_MAP_FROM_PAUSE, 1);
}
