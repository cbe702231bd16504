#pragma once
// Cat kinds of the configuration, by kind id; a made-up default for any other kind.
#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigCatsContainer : public SingletonBase<ConfigCatsContainer>,
                            public ConfigStore<CatConfigModel, &CatConfigModel::cat_id> {
 public:
  // The stored record, or GenerateDefaultConfig(id). Never null.
  std::shared_ptr<CatConfigModel> GetCatConfigById(int id) const;

  // A new record (not stored): 5 points, one of each resource 1, 2, 3 needed.
  static std::shared_ptr<CatConfigModel> GenerateDefaultConfig(int id);
};
