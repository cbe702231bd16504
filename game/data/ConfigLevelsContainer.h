#pragma once
// Levels of the configuration, by id, with their prizes and booster gifts.
#include <optional>

#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigLevelsContainer : public SingletonBase<ConfigLevelsContainer>,
                              public ConfigStore<LevelModel, &LevelModel::id> {
 public:
  // The record, or null.
  std::shared_ptr<LevelModel> GetLevelConfigById(int id) const { return Find(id); }

  // The level's prizes_models (the records themselves). None for levels below
  // CatsConfig::Core::MIN_LEVEL_FOR_REWARDS; none, and an "errors" analytics
  // event, for a level that is not configured.
  std::optional<RecordList<PrizeModel>> GetPrizesByLevel(int level) const;

  // The level's drop_boosters when it has any; none when empty or unconfigured.
  std::optional<RecordList<PrizeModel>> GetBoostersOnLevel(int level) const;
};
