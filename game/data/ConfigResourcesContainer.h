#pragma once
// Resource kinds of the configuration, by id.
#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigResourcesContainer : public SingletonBase<ConfigResourcesContainer>,
                                 public ConfigStore<ResourceConfigModel, &ResourceConfigModel::id> {
 public:
  // The record, or null.
  std::shared_ptr<ResourceConfigModel> GetResourceConfigById(int id) const { return Find(id); }
};
