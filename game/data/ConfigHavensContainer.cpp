/*
 * Finds the configuration of a shelter level or generates one, and draws cat names and messages
 * through one shared helper.
 */
#include "game/data/ConfigHavensContainer.h"

#include "engine/services/services.h"

std::shared_ptr<ConfigHavenModel> ConfigHavensContainer::GetHavenConfigByLevel(int level) const {
  if (auto stored = Find(level)) return stored;
  return GenerateDefaultConfig(level);
}

std::shared_ptr<ConfigHavenModel> ConfigHavensContainer::GenerateDefaultConfig(int level) {
  auto haven = std::make_shared<ConfigHavenModel>();
  haven->level = level;
  haven->level_capacity = CatsConfig::Haven::CATS_REQUIRED_TO_LEVEL_UP_BASIC;
  haven->background_id = level;
  haven->slots_count = CatsConfig::Haven::SLOTS_COUNT_ON_LEVEL;
  // Copies the list but shares its prize records, so editing a prize through one generated level
  // changes it for the others.
  haven->prize_models = CatsConfig::Haven::defaultLevelUpPrize;
  return haven;
}

namespace {
const std::string& Draw(const std::vector<std::string>& from) {
  // The result is used directly as an index, so it must stay below size() and the list must not be
  // empty.
  const int i = engine::Services::Current().random->Range(0, static_cast<int>(from.size()));
  return from[static_cast<std::size_t>(i)];
}
}  // namespace

std::string ConfigHavensContainer::GetRandomCatName() const { return Draw(CatsConfig::Haven::catNames); }
std::string ConfigHavensContainer::GetRandomCatMessage() const { return Draw(CatsConfig::Haven::catTexts); }
