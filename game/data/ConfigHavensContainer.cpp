/*
 * Answers shelter level lookups, falling back to generated levels, and picks numbered string table
 * keys for a cat being given away.
 */
#include "game/data/ConfigHavensContainer.h"

#include "engine/i18n/strings.h"
#include "engine/services/services.h"

std::shared_ptr<ConfigHavenModel> ConfigHavensContainer::GetHavenConfigByLevel(int level) const {
  if (auto stored = Find(level)) return stored;
  // Unlike the cat defaults, this one is not kept: two calls for the same missing level return
  // different objects.
  return GenerateDefaultConfig(level);
}

std::shared_ptr<ConfigHavenModel> ConfigHavensContainer::GenerateDefaultConfig(int level) {
  auto shelterLevel = std::make_shared<ConfigHavenModel>();
  shelterLevel->level = level;
  shelterLevel->level_capacity = CatsConfig::Haven::CATS_REQUIRED_TO_LEVEL_UP_BASIC;
  shelterLevel->background_id = level;
  shelterLevel->slots_count = CatsConfig::Haven::SLOTS_COUNT_ON_LEVEL;
  // Copies the pointers only, so changing a prize through one generated level changes it for all.
  shelterLevel->prize_models = CatsConfig::Haven::defaultLevelUpPrize;
  return shelterLevel;
}

namespace {
// The series is counted on each draw; an i of 2 gives "shelter.cat_name.2".
std::string Draw(const std::string& prefix) {
  const int count = engine::Strings::Instance().CountSeries(prefix);
  const int i = engine::Services::Current().random->Range(0, count);
  return prefix + std::to_string(i);
}
}  // namespace

std::string ConfigHavensContainer::GetRandomCatNameKey() const { return Draw(CatsConfig::Haven::CAT_NAME_KEY_PREFIX); }
std::string ConfigHavensContainer::GetRandomCatMessageKey() const { return Draw(CatsConfig::Haven::CAT_TEXT_KEY_PREFIX); }
