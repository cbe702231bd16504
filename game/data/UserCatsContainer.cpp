#include "game/data/UserCatsContainer.h"

#include <algorithm>
#include <vector>

#include "game/app/GameEventsManager.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/UserHavenContainer.h"

void UserCatsContainer::AddRequirementMap(const CatModel& cat) {
  OrderedDict<int, int> given;
  for (const auto& entry : cat.user_cat_satisfied_requirements_models)
    if (entry) given.Set(entry->resource_id, entry->resource_count);
  catsRequirements.Set(cat.cat_uniq_id, std::move(given));
}

void UserCatsContainer::SetModels(const RecordList<CatModel>& modelsToSet) {
  catsRequirements = {};
  for (const auto& cat : modelsToSet) {
    if (!cat) continue;
    catsModelsDict.Set(cat->cat_uniq_id, cat);
    AddRequirementMap(*cat);
  }
}

RecordList<CatModel> UserCatsContainer::GetModels() const {
  RecordList<CatModel> out;
  out.reserve(catsModelsDict.size());
  for (const auto& [id, cat] : catsModelsDict) out.push_back(cat);
  return out;
}

UserCatsContainer::CatPtr UserCatsContainer::GetCatByUniqId(int uniqId) const {
  const CatPtr* cat = catsModelsDict.Find(uniqId);
  return cat ? *cat : nullptr;
}

int UserCatsContainer::GetCatsCount() const {
  int waiting = 0;
  for (const auto& [id, cat] : catsModelsDict)
    if (cat && !cat->catSaved) ++waiting;
  return waiting;
}

int UserCatsContainer::GetSafeUniqId() const {
  if (catsModelsDict.empty()) return 1;
  int greatest = catsModelsDict.begin()->first;
  for (const auto& [id, cat] : catsModelsDict) greatest = std::max(greatest, cat ? cat->cat_uniq_id : id);
  return greatest + 1;
}

int UserCatsContainer::SlotsCount() {
  auto& haven = UserHavenContainer::Instance();
  return ConfigHavensContainer::Instance().GetHavenConfigByLevel(haven.GetLevel())->slots_count +
         haven.GetAdditionalSlots();
}

bool UserCatsContainer::AddNewCatModel(const CatPtr& catModelToAdd) {
  if (!catModelToAdd) return false;
  catModelToAdd->cat_uniq_id = GetSafeUniqId();
  catModelToAdd->isNew = true;

  const int slots = std::max(0, SlotsCount());
  std::vector<bool> taken(static_cast<std::size_t>(slots), false);
  for (const auto& [id, cat] : catsModelsDict)  // saved cats and placeholders hold their slot too
    if (cat && cat->haven_slot_id >= 0 && cat->haven_slot_id < slots)
      taken[static_cast<std::size_t>(cat->haven_slot_id)] = true;
  auto free = std::find(taken.begin(), taken.end(), false);
  if (free == taken.end()) return false;

  catModelToAdd->haven_slot_id = static_cast<int>(free - taken.begin());
  catsModelsDict.Set(catModelToAdd->cat_uniq_id, catModelToAdd);
  AddRequirementMap(*catModelToAdd);
  return true;
}

void UserCatsContainer::RemoveSavedCats() {
  catsModelsDict.EraseIf([this](int id, const CatPtr& cat) {
    if (cat && !cat->catSaved) return false;
    catsRequirements.Erase(id);
    return true;
  });
}

int UserCatsContainer::GetCatRequirement(int catUniqId, int resId) const {
  auto cat = GetCatByUniqId(catUniqId);
  if (!cat) return 0;
  for (const auto& entry : cat->user_cat_satisfied_requirements_models)
    if (entry && entry->resource_id == resId) return entry->resource_count;
  return 0;
}

std::optional<RecordList<CatRequirementsModel>> UserCatsContainer::GetCatRequirements(int catUniqId) const {
  auto cat = GetCatByUniqId(catUniqId);
  if (!cat) return std::nullopt;
  return cat->user_cat_satisfied_requirements_models;
}

bool UserCatsContainer::UpdateCatRequirements(int uniqCatId, int resourceId, int resourceCount) {
  OrderedDict<int, int>* given = catsRequirements.Find(uniqCatId);
  if (!given) return false;
  auto cat = GetCatByUniqId(uniqCatId);
  if (!cat) return false;
  auto kind = ConfigCatsContainer::Instance().GetCatConfigById(cat->cat_id);
  const CatRequirementsModel* need = nullptr;
  for (const auto& r : kind->cat_requirements_models)
    if (r && r->resource_id == resourceId) {
      need = r.get();
      break;
    }
  if (!need || need->resource_count <= 0) return false;

  int& count = (*given)[resourceId];  // created at 0 when missing; no cap
  count += resourceCount;
  for (const auto& entry : cat->user_cat_satisfied_requirements_models)
    if (entry && entry->resource_id == resourceId) {
      entry->resource_count = count;
      break;
    }
  GameEventsManager::TriggerOnCatSatisfactionChanged();
  return true;
}

UserCatsContainer::CatPtr UserCatsContainer::GetFakeSavedCatData() const {
  auto cat = std::make_shared<CatModel>();
  cat->cat_uniq_id = GetSafeUniqId();
  cat->catSaved = true;
  return cat;
}
