/*
 * Looks a cat kind up in the loaded configuration first, so a stored record wins even over a
 * default handed out earlier for the same id.
 */
#include "game/data/ConfigCatsContainer.h"

std::shared_ptr<CatConfigModel> ConfigCatsContainer::GetCatConfigById(int id) const {
  if (auto stored = Find(id)) return stored;
  // The reference points into the map: a new id gets a null slot here, which the next line fills
  // for later calls.
  auto& kept = defaults_[id];
  if (!kept) kept = GenerateDefaultConfig(id);
  return kept;
}

std::shared_ptr<CatConfigModel> ConfigCatsContainer::GenerateDefaultConfig(int id) {
  using CatsConfig::Resources;
  auto cat = std::make_shared<CatConfigModel>();
  cat->cat_id = id;
  cat->add_points = CatsConfig::Haven::REWARD_STARS_PER_CAT_SAVED;
  for (int resource : {Resources::RESOURCE_TYPE_FOOD, Resources::RESOURCE_TYPE_HAIRBRUSH, Resources::RESOURCE_TYPE_PILL})
    cat->cat_requirements_models.push_back(std::make_shared<CatRequirementsModel>(
        CatRequirementsModel{resource, CatsConfig::Haven::RESOURCE_REQUIRED_TO_SATISFY_CAT}));
  return cat;
}
