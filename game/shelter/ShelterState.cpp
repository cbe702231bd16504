/*
 * Answers the shelter's yes-or-no questions without storing anything: whether the tutorial list
 * applies and whether a cat has been given what its kind asks for.
 */
#include "game/shelter/ShelterState.h"

#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"

bool ShelterState::TutorialWithCat(const PlayerStores& player) {
  return player.user.IsTutorialActive() && player.cats.GetCatsCount() > 0;
}

bool ShelterState::CheckRequirement(const CatRequirementsModel& requirement, const CatModel& catData) {
  const auto& given = catData.user_cat_satisfied_requirements_models;
  if (given.empty()) return false;
  // Counts are compared per resource, so with a need of 2 an entry of 1 fails and an entry of 2 or
  // more passes.
  for (const auto& entry : given)
    if (entry && entry->resource_id == requirement.resource_id && entry->resource_count < requirement.resource_count)
      return false;
  return true;
}

bool ShelterState::CheckCatRequirements(const ConfigCatsContainer& kinds, const CatModel& catData) {
  // A cat given nothing is not ready, even when its kind asks for nothing.
  if (catData.user_cat_satisfied_requirements_models.empty()) return false;
  auto kind = kinds.GetCatConfigById(catData.cat_id);
  for (const auto& need : kind->cat_requirements_models)
    if (need && !CheckRequirement(*need, catData)) return false;
  return true;
}
