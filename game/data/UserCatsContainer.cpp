/*
 * Keeps the player's cats, hands out their ids and shelter slots, and counts the resources given
 * to them. What a cat was given is held twice: in the entries of its record, which the getters
 * read, and in catsRequirements, which UpdateCatRequirements adds to before copying the sum into
 * the record. Code that adds or removes a cat here therefore touches both dictionaries. A cat
 * holds a slot only while catSaved is false, and the slot total comes from the shelter's level and
 * its extra slots.
 */
#include "game/data/UserCatsContainer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "game/common/GameEventsManager.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/SaturatingMath.h"
#include "game/data/UserHavenContainer.h"

void UserCatsContainer::AddRequirementMap(const CatModel& cat) {
  OrderedDict<int, int> given;
  // Null entries are skipped, and when a resource is listed twice the later count wins.
  for (const auto& entry : cat.user_cat_satisfied_requirements_models)
    if (entry) given.Set(entry->resource_id, entry->resource_count);
  catsRequirements.Set(cat.cat_uniq_id, std::move(given));
}

void UserCatsContainer::SetModels(const RecordList<CatModel>& modelsToSet) {
  catsRequirements = {};
  for (const auto& cat : modelsToSet) {
    // A null record has no id to be stored under, so it is dropped. Filling the store raises no
    // event.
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

bool UserCatsContainer::HasFreeSlot() const { return GetCatsCount() < SlotsCount(); }

int UserCatsContainer::GetSafeUniqId() const {
  if (catsModelsDict.empty()) return 1;
  int greatest = catsModelsDict.begin()->first;
  // The id inside the record counts, and the key stands in only for a null record. Ids 3 and 7
  // give 8.
  for (const auto& [id, cat] : catsModelsDict) greatest = std::max(greatest, cat ? cat->cat_uniq_id : id);
  if (greatest < INT_MAX) return greatest + 1;
  // A file holding the largest int as an id: the lowest id nobody uses instead of a wrap.
  std::unordered_set<int> used;
  for (const auto& [id, cat] : catsModelsDict) used.insert(cat ? cat->cat_uniq_id : id);
  // Ids 1, 2 and the largest int give 3. The search ends because only finitely many ids are in
  // use.
  int free = 1;
  while (used.count(free)) ++free;
  return free;
}

int UserCatsContainer::SlotsCount() {
  auto& shelter = UserHavenContainer::Instance();
  // Four slots from the level and two extra give 6. A sum that wrapped to a negative number would
  // make HasFreeSlot refuse every cat.
  return SaturatingMath::Add(ConfigHavensContainer::Instance().GetHavenConfigByLevel(shelter.GetLevel())->slots_count,
                             shelter.GetAdditionalSlots());
}

bool UserCatsContainer::AddNewCatModel(const CatPtr& catModelToAdd) {
  if (!catModelToAdd) return false;
  // The id is taken before the cat enters the dictionary, so the cat's own old id plays no part
  // unless it is already stored.
  catModelToAdd->cat_uniq_id = GetSafeUniqId();
  catModelToAdd->isNew = true;

  // The lowest slot no waiting cat holds. Only the cats' own slots are looked
  // at, so a slot count read from a file as two billion costs nothing.
  const int slots = SlotsCount();
  // Past this point fewer cats wait than there are slots, so at least one number below slots is
  // free, even if some cats carry slot numbers out of range.
  if (!HasFreeSlot()) return false;
  std::unordered_set<int> taken;
  for (const auto& [id, cat] : catsModelsDict)
    if (cat && !cat->catSaved && cat->haven_slot_id >= 0 && cat->haven_slot_id < slots) taken.insert(cat->haven_slot_id);
  // Slots count from 0: with four slots and 0, 1 and 3 taken, the cat gets 2.
  int free = 0;
  while (free < slots && taken.count(free)) ++free;
  if (free >= slots) return false;

  catModelToAdd->haven_slot_id = free;
  catsModelsDict.Set(catModelToAdd->cat_uniq_id, catModelToAdd);
  AddRequirementMap(*catModelToAdd);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
  return true;
}

void UserCatsContainer::GiveAwayCat(const CatPtr& cat) {
  if (!cat) return;
  cat->catSaved = true;
  const CatPtr* stored = catsModelsDict.Find(cat->cat_uniq_id);
  // Compares the records, not just the ids: a placeholder carries the next free id without being
  // stored, and a cat added later can receive that same id. Giving away the placeholder must not
  // remove that cat.
  if (!stored || *stored != cat) return;
  catsModelsDict.Erase(cat->cat_uniq_id);
  catsRequirements.Erase(cat->cat_uniq_id);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserCatsContainer::RemoveSavedCats() {
  bool removed = false;
  // Null records go as well. The callback erases from catsRequirements only, never from the
  // dictionary being filtered, and the event is raised once after the pass, however many cats
  // went.
  catsModelsDict.EraseIf([this, &removed](int id, const CatPtr& cat) {
    if (cat && !cat->catSaved) return false;
    catsRequirements.Erase(id);
    removed = true;
    return true;
  });
  if (removed) PlayerDataEventManager::OnPlayerDataChanged.Raise();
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
  // A placeholder put straight into the dictionary has no requirement map, so it stops here.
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
  // A listed need of 0 or less counts as no need, and nothing is recorded.
  if (!need || need->resource_count <= 0) return false;

  int& count = (*given)[resourceId];  // created at 0 when missing; no cap but the int's end
  count = SaturatingMath::Add(count, resourceCount);
  for (const auto& entry : cat->user_cat_satisfied_requirements_models)
    if (entry && entry->resource_id == resourceId) {
      // The record gets the new total, not the amount added: 2 given before and 3 now store 5.
      // GetModels hands out these records, so this is the count it shows.
      entry->resource_count = count;
      break;
    }
  GameEventsManager::OnCatSatisfactionChanged.Raise();
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
  return true;
}

UserCatsContainer::CatPtr UserCatsContainer::GetFakeSavedCatData() const {
  auto cat = std::make_shared<CatModel>();
  // The id is not reserved: two calls with no cat stored in between return the same one.
  cat->cat_uniq_id = GetSafeUniqId();
  cat->catSaved = true;
  return cat;
}
