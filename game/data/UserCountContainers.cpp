// The resource and booster stores: both are dictionaries of id -> count.
#include "game/common/GameEventsManager.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/SaturatingMath.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserResourcesContainer.h"

namespace {

// Null records are skipped, so the reserved size is only an upper bound. Records go in by list
// order and a later one with the same id wins: (1, 5), (2, 3), (1, 7) leaves 7 under id 1.
template <class Model>
OrderedDict<int, int> CountsOf(const RecordList<Model>& models) {
  OrderedDict<int, int> counts;
  counts.reserve(models.size());
  for (const auto& m : models)
    if (m) counts.Set(m->id, m->count);
  return counts;
}

template <class Model>
RecordList<Model> ModelsOf(const OrderedDict<int, int>& counts) {
  RecordList<Model> out;
  out.reserve(counts.size());
  for (const auto& [id, count] : counts) out.push_back(std::make_shared<Model>(Model{id, count}));
  return out;
}

// Looks the id up with Find, so asking for one that is not held gives 0 and adds no entry.
int CountOf(const OrderedDict<int, int>& counts, int id) {
  const int* count = counts.Find(id);
  return count ? *count : 0;
}

}  // namespace

void UserResourcesContainer::SetModels(const RecordList<ResourceModel>& models) { userResources = CountsOf(models); }
RecordList<ResourceModel> UserResourcesContainer::GetModels() const { return ModelsOf<ResourceModel>(userResources); }
int UserResourcesContainer::GetResourceCountById(int id) const { return CountOf(userResources, id); }

// The new count is stored before either event is raised, so a listener that asks the container
// back already sees it. SetModels raises neither event.
void UserResourcesContainer::IncreaseResourceById(int id, int count) {
  int& held = userResources[id];
  held = SaturatingMath::Add(held, count);
  GameEventsManager::OnResourceCountChanged.Raise(id, held);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserBoostersContainer::SetModels(const RecordList<BoosterModel>& modelsToSet) {
  boostersModelDict = CountsOf(modelsToSet);
}
RecordList<BoosterModel> UserBoostersContainer::GetModels() const { return ModelsOf<BoosterModel>(boostersModelDict); }
int UserBoostersContainer::GetBoostersCountById(int id) const { return CountOf(boostersModelDict, id); }

void UserBoostersContainer::ChangeBoosterCountById(int id, int count) {
  int& held = boostersModelDict[id];
  // The sum is floored at 0, which resources do not do: 3 held and a change of -5 gives -2, stored
  // and reported as 0.
  held = std::max(0, SaturatingMath::Add(held, count));
  GameEventsManager::OnBoosterCountChanged.Raise(id, held);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}
