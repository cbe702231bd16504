/*
 * Turns a cat kind from ConfigCatsContainer into a new CatModel with its own requirement entries,
 * so counting gifts on it leaves the kind's record unchanged.
 */
#include "game/data/CatModelsFactory.h"

#include "game/data/ConfigCatsContainer.h"

std::shared_ptr<CatModel> CatModelsFactory::GetCatModelById(int catId) {
  auto kind = ConfigCatsContainer::Instance().GetCatConfigById(catId);
  if (!kind) return nullptr;
  auto cat = std::make_shared<CatModel>();
  cat->cat_id = kind->cat_id;
  cat->user_cat_satisfied_requirements_models.reserve(kind->cat_requirements_models.size());
  // A null need still gets an entry, with resource id 0.
  for (const auto& need : kind->cat_requirements_models)
    cat->user_cat_satisfied_requirements_models.push_back(
        std::make_shared<CatRequirementsModel>(CatRequirementsModel{need ? need->resource_id : 0, 0}));
  return cat;
}
