#pragma once
// The player's progress through levels and cities.
//
// Holds the best result per level, the highest opened level, the level and
// city chosen for play, the city shown on the map, stars won outside levels and
// whether the round being played is a replay. Raises OnCityUnlocked and sends
// the map analytics events when a result changes what the player has reached.
// Every change of a persisted value raises PlayerDataEventManager::OnPlayerDataChanged;
// the star total saturates at the largest int instead of wrapping.
#include <memory>

#include "game/data/OrderedDict.h"
#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserCoreProgressContainer : public SingletonBase<UserCoreProgressContainer> {
 public:
  // Players whose highest opened level is at most this count as new.
  static constexpr int NEW_USERS_LEVEL_THRESHOLD = 5;

  // Copies the numbers and keeps the level records themselves, by level_id. Two
  // records of one level: the later replaces the earlier, at the earlier's place.
  void SetUserModel(const UserCoreProgressModel& model);
  // A new record with the current numbers and the stored level records.
  std::shared_ptr<UserCoreProgressModel> GetModel() const;

  // Level results.
  std::shared_ptr<LevelProgressModel> GetLevelProgressById(int levelId) const;
  // Records a finished run. Checks city unlocks with the run's whole star count
  // first; false when the run scored fewer stars than the stored best.
  bool UpdateUserLevelProgress(int levelId, int starsCount, int gotCat);
  // Opens the next level when the active level is the highest opened one.
  // `force` does not change the rule (the debug panel passes true).
  bool UpdateMaxLevel(bool force);
  int GetMaxLevel() const { return maxLevel; }
  // Stars over every level record plus free stars.
  int GetStarsCount() const;

  // Cities.
  void CheckCityUnlock(int addedStars);
  void CheckAllCityLevelsCompleted();
  int GetCityIdByLevelId(int levelId) const;
  bool IsCityLastLevel() const;
  bool IsAllCityLevelsDone(int cityId) const;
  bool IsCityOpenedById(int cityId) const { return cityId == 1 || openedCity >= cityId; }
  void SetCityOpenById(int cityId);
  bool IsCityOpened() const { return activeCityId < openedCity; }
  void AddFreeStars(int value);

  // Plain accessors.
  void SetNewActiveLevel(int newActiveLevel);
  int GetActiveLevel() const { return activeLevel; }
  void SetNewActiveCityId(int newActiveCityId);
  int GetActiveCityId() const { return activeCityId; }
  void SetCurCityId(int cityIdToSet) { curCityId = cityIdToSet; }
  int GetCurCityId() const { return curCityId; }
  void SetRerun(bool status) { lastRunIsRerun = status; }
  bool GetLastRunIsRerun() const { return lastRunIsRerun; }

  bool IsNewUser() const { return maxLevel <= NEW_USERS_LEVEL_THRESHOLD; }

 private:
  int maxLevel = 0;
  int activeLevel = 0;
  OrderedDict<int, std::shared_ptr<LevelProgressModel>> levelProgressDict;  // empty until filled
  int curCityId = 1;  // not persisted
  int activeCityId = 1;
  int openedCity = 1;
  int freeStars = 0;
  bool lastRunIsRerun = false;  // not persisted
};
