/*
 * Answers which prizes and booster gifts a level has, using nullopt for none.
 */
#include "game/data/ConfigLevelsContainer.h"

#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

std::optional<RecordList<PrizeModel>> ConfigLevelsContainer::GetPrizesByLevel(int level) const {
  // Tested before the lookup, so levels below 4 never report an error, even when unconfigured.
  if (level < CatsConfig::Core::MIN_LEVEL_FOR_REWARDS) return std::nullopt;
  auto config = Find(level);
  if (!config) {
    StatisticIncrement::Instance().Increment(Events::GROUP_ERRORS,
                                             Events::Fill(Events::PRIZE_MODEL_IS_NULL_ON_LEVEL_VALUE, level), 1);
    return std::nullopt;
  }
  // May be an empty list, whereas GetBoostersOnLevel turns an empty list into nullopt.
  return config->prizes_models;
}

std::optional<RecordList<PrizeModel>> ConfigLevelsContainer::GetBoostersOnLevel(int level) const {
  auto config = Find(level);
  if (!config || config->drop_boosters.empty()) return std::nullopt;
  return config->drop_boosters;
}
