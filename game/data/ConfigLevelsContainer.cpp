/*
 * Reads a level's prizes and booster gifts; only a missing prize configuration is reported as an
 * error.
 */
#include "game/data/ConfigLevelsContainer.h"

#include "game/common/Events.h"
#include "game/data/DataEventManager.h"

std::optional<RecordList<PrizeModel>> ConfigLevelsContainer::GetPrizesByLevel(int level) const {
  // Tested before the lookup, so level 3 raises no error even when unconfigured.
  if (level < CatsConfig::Core::MIN_LEVEL_FOR_REWARDS) return std::nullopt;
  auto config = Find(level);
  if (!config) {
    DataEventManager::OnDataError.Raise(Events::Fill(Events::PRIZE_MODEL_IS_NULL_ON_LEVEL_VALUE, level));
    return std::nullopt;
  }
  // May be an empty list, unlike GetBoostersOnLevel.
  return config->prizes_models;
}

std::optional<RecordList<PrizeModel>> ConfigLevelsContainer::GetBoostersOnLevel(int level) const {
  auto config = Find(level);
  if (!config || config->drop_boosters.empty()) return std::nullopt;
  return config->drop_boosters;
}
