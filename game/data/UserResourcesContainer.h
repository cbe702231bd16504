#pragma once
// Resources the player holds: id -> count, in insertion order. Counts are not clamped.
#include "game/data/OrderedDict.h"
#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserResourcesContainer : public SingletonBase<UserResourcesContainer> {
 public:
  // A new dictionary; a repeated id replaces the earlier count at its place.
  void SetModels(const RecordList<ResourceModel>& models);
  // New records, one per entry, in order.
  RecordList<ResourceModel> GetModels() const;
  OrderedDict<int, int>& GetResources() { return userResources; }
  int GetResourceCountById(int id) const;
  // Adds count (may be negative, the result may go below 0), then raises
  // OnResourceCountChanged(id, new count).
  void IncreaseResourceById(int id, int count);

 private:
  OrderedDict<int, int> userResources;
};
