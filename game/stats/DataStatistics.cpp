/*
 * Translates the data layer's announcements into analytics calls, so that the stores need not know
 * the statistics classes. It holds no state: its subscriptions last exactly as long as the object,
 * and each living instance reports every announcement.
 */
#include "game/stats/DataStatistics.h"

#include "game/common/Events.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/DataEventManager.h"
#include "game/stats/StatisticsIncrementsCats.h"

DataStatistics::DataStatistics() {
  DataEventManager::OnDataError.Subscribe(this, &DataStatistics::OnDataError);
  DataEventManager::OnCityStarsReached.Subscribe(this, &DataStatistics::OnCityStarsReached);
  DataEventManager::OnCityPlayedStarsShort.Subscribe(this, &DataStatistics::OnCityPlayedStarsShort);
}

DataStatistics::~DataStatistics() {
  // The events would otherwise keep calling handlers on a destroyed object.
  DataEventManager::OnDataError.Unsubscribe(this, &DataStatistics::OnDataError);
  DataEventManager::OnCityStarsReached.Unsubscribe(this, &DataStatistics::OnCityStarsReached);
  DataEventManager::OnCityPlayedStarsShort.Unsubscribe(this, &DataStatistics::OnCityPlayedStarsShort);
}

void DataStatistics::OnDataError(const std::string& name) {
  // The error's name itself serves as the event name within the errors group.
  StatisticIncrement::Instance().Increment(Events::GROUP_ERRORS, name, 1);
}

void DataStatistics::OnCityStarsReached() { StatisticsIncrementsCats::Instance().IncrementCityUnlocked(); }

void DataStatistics::OnCityPlayedStarsShort(bool allThreeStars) {
  auto& stats = StatisticsIncrementsCats::Instance();
  // Counted in both cases: with allThreeStars true, one announcement yields two events.
  stats.IncrementMapAllLevelsAnyStarsNotEnough();
  if (allThreeStars) stats.IncrementMapAllLevels3StarsNotEnough();
}
