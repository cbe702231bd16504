#pragma once
// Booster kinds of the configuration, by id.
#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigBoostersContainer : public SingletonBase<ConfigBoostersContainer>,
                                public ConfigStore<BoosterConfigModel, &BoosterConfigModel::id> {
 public:
  // The record, or null.
  std::shared_ptr<BoosterConfigModel> GetBoosterConfigById(int id) const { return Find(id); }
};
