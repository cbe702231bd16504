#pragma once
// Shelter levels of the configuration, by level; a made-up default for any other level.
#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/ConfigStore.h"
#include "game/data/SingletonBase.h"

class ConfigHavensContainer : public SingletonBase<ConfigHavensContainer>,
                              public ConfigStore<ConfigHavenModel, &ConfigHavenModel::level> {
 public:
  // The stored record, or GenerateDefaultConfig(level). Never null.
  std::shared_ptr<ConfigHavenModel> GetHavenConfigByLevel(int level) const;

  // A new record (not stored): capacity 7, 6 slots, background = level and the
  // shared default level-up prizes of CatsConfig::Haven.
  static std::shared_ptr<ConfigHavenModel> GenerateDefaultConfig(int level);

  // Uniform draws from the engine's random source.
  // String table keys of a name and a text drawn at random for a cat being given away.
  std::string GetRandomCatNameKey() const;
  std::string GetRandomCatMessageKey() const;
};
