/*
 * Records level results and works out from them which levels and cities the player has reached. A
 * finished run first goes through the city threshold check, then into the level records, and only
 * then is the current city checked for completion. That order matters, because the first check
 * adds the new stars to the total itself, while the second reads the total with the result already
 * stored. The configured city list supplies the star thresholds and level ids.
 */
#include "game/data/UserCoreProgressContainer.h"

#include "game/common/GameEventsManager.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/DataEventManager.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/SaturatingMath.h"

void UserCoreProgressContainer::SetUserModel(const UserCoreProgressModel& model) {
  maxLevel = model.max_level;
  activeLevel = model.active_level;
  freeStars = model.free_stars;
  activeCityId = model.active_city_id;
  openedCity = model.opened_city;
  // Null records are dropped. The city shown on the map and the replay flag are not part of the
  // model and keep their values.
  OrderedDict<int, std::shared_ptr<LevelProgressModel>> levels;
  levels.reserve(model.level_progress.size());
  for (const auto& level : model.level_progress)
    if (level) levels.Set(level->level_id, level);
  levelProgressDict = std::move(levels);
}

std::shared_ptr<UserCoreProgressModel> UserCoreProgressContainer::GetModel() const {
  auto model = std::make_shared<UserCoreProgressModel>();
  model->max_level = maxLevel;
  model->active_level = activeLevel;
  model->free_stars = freeStars;
  model->active_city_id = activeCityId;
  model->opened_city = openedCity;
  model->level_progress.reserve(levelProgressDict.size());
  // The level records are shared with the store, so a better result stored later also shows in a
  // model returned earlier.
  for (const auto& [id, level] : levelProgressDict) model->level_progress.push_back(level);
  return model;
}

std::shared_ptr<LevelProgressModel> UserCoreProgressContainer::GetLevelProgressById(int levelId) const {
  const auto* found = levelProgressDict.Find(levelId);
  return found ? *found : nullptr;
}

bool UserCoreProgressContainer::UpdateUserLevelProgress(int levelId, int starsCount, int gotCat) {
  auto record = std::make_shared<LevelProgressModel>(LevelProgressModel{levelId, starsCount, gotCat});
  // The run's whole star count, not the gain over the stored best: a replay can
  // announce a city whose threshold the total does not actually reach.
  CheckCityUnlock(starsCount);
  if (auto* stored = levelProgressDict.Find(levelId)) {
    LevelProgressModel& best = **stored;
    // An equal score passes, so a replay with the same stars can still add the cat. A lower one
    // changes nothing, though the city check above has already run.
    if (starsCount < best.stars) return false;
    best.level_id = levelId;
    best.stars = starsCount;
    if (best.got_cat == 0 && gotCat == 1) best.got_cat = 1;  // never goes back to 0
  } else {
    levelProgressDict.Set(levelId, std::move(record));
  }
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
  // Runs after the result is stored, so that the level just finished counts as played.
  CheckAllCityLevelsCompleted();
  return true;
}

bool UserCoreProgressContainer::UpdateMaxLevel([[maybe_unused]] bool force) {
  // With level 7 active and 7 the highest, the highest becomes 8; replaying level 3 leaves it
  // alone. The active level does not move here, so a second call returns false until
  // SetNewActiveLevel catches up.
  if (maxLevel != activeLevel) return false;
  maxLevel = SaturatingMath::Add(maxLevel, 1);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
  return true;
}

int UserCoreProgressContainer::GetStarsCount() const {
  // Summed in 64 bits and clamped once at the end, so the sum cannot wrap on the way.
  std::int64_t total = freeStars;
  for (const auto& [id, level] : levelProgressDict) total += level->stars;
  return SaturatingMath::Clamp(total);
}

void UserCoreProgressContainer::CheckCityUnlock(int addedStars) {
  const std::int64_t total = GetStarsCount();
  auto& cities = ConfigCitiesContainer::Instance();
  // A copy of the list: a handler may hand the store a new configuration.
  const RecordList<CityModel> list = cities.GetCitiesModelsList();
  for (const auto& stored : list) {
    auto city = cities.GetCityConfigById(stored->id);
    if (!city) continue;
    // True only when the added stars cross the threshold. With 10 stars and a need of 12, adding 3
    // announces the city; with 12 already there it stays silent. Callers must therefore check
    // before they store the stars. One call can announce several cities.
    if (total < city->need_stars && total + addedStars >= city->need_stars) {
      DataEventManager::OnCityStarsReached.Raise();
      GameEventsManager::OnCityUnlocked.Raise(city->id);
    }
  }
}

void UserCoreProgressContainer::CheckAllCityLevelsCompleted() {
  auto& cities = ConfigCitiesContainer::Instance();
  auto city = cities.GetCityConfigById(curCityId);
  if (!city) return;
  std::size_t played = 0, threeStars = 0;
  for (int id : city->levels_ids) {
    if (auto level = GetLevelProgressById(id)) {
      ++played;
      if (level->stars == 3) ++threeStars;
    }
  }
  const std::size_t levels = city->levels_ids.size();
  // A single level without a record ends the check.
  if (played != levels) return;
  auto next = cities.GetCityConfigById(curCityId + 1);
  if (!next) return;
  // Raised only when the next city is still out of reach; the flag tells whether every level of
  // this city has exactly three stars.
  if (GetStarsCount() < next->need_stars) {
    DataEventManager::OnCityPlayedStarsShort.Raise(threeStars == levels);
  }
}

int UserCoreProgressContainer::GetCityIdByLevelId(int levelId) const {
  for (const auto& city : ConfigCitiesContainer::Instance().GetCitiesModelsList())
    for (int id : city->levels_ids)
      if (id == levelId) return city->id;
  // A level that no city lists is counted to city 1.
  return 1;
}

bool UserCoreProgressContainer::IsCityLastLevel() const {
  auto city = ConfigCitiesContainer::Instance().GetCityConfigById(activeCityId);
  if (!city || city->levels_ids.empty()) return false;
  // Takes the last id in the list as the city's highest, so the ids are expected in ascending
  // order.
  return activeLevel >= city->levels_ids.back();
}

bool UserCoreProgressContainer::IsAllCityLevelsDone(int cityId) const {
  auto city = ConfigCitiesContainer::Instance().GetCityConfigById(cityId);
  if (!city || city->levels_ids.empty()) return false;
  // The highest opened level must lie beyond the city's last one: if that is 10, a highest level
  // of 10 is not enough, but 11 is.
  return city->levels_ids.back() < maxLevel;
}

void UserCoreProgressContainer::AddFreeStars(int value) {
  // Must come before the addition, or the same stars would be counted twice.
  CheckCityUnlock(value);
  freeStars = SaturatingMath::Add(freeStars, value);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserCoreProgressContainer::SetCityOpenById(int cityId) {
  // Cities up to this id count as open, so setting 4 opens 2 and 3 too. The value is stored as
  // given, and a smaller id closes cities again.
  openedCity = cityId;
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserCoreProgressContainer::SetNewActiveLevel(int newActiveLevel) {
  activeLevel = newActiveLevel;
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserCoreProgressContainer::SetNewActiveCityId(int newActiveCityId) {
  activeCityId = newActiveCityId;
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}
