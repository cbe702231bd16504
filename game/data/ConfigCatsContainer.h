#pragma once
// Cat kinds of the configuration, by kind id; a made-up default for any other kind.
#include <memory>
#include <unordered_map>

#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigCatsContainer : public SingletonBase<ConfigCatsContainer>,
                            public ConfigStore<CatConfigModel, &CatConfigModel::cat_id> {
 public:
  // The stored record, or the default kind for that id. Never null, and never
  // the only owner of what it points to: the default of a kind is made once and
  // kept (not stored, GetModels never lists it), so a caller may walk
  // `GetCatConfigById(id)->cat_requirements_models` without holding the pointer.
  std::shared_ptr<CatConfigModel> GetCatConfigById(int id) const;

  // A new record (not stored): 5 points, one of each resource 1, 2, 3 needed.
  static std::shared_ptr<CatConfigModel> GenerateDefaultConfig(int id);

 private:
  mutable std::unordered_map<int, std::shared_ptr<CatConfigModel>> defaults_;
};
