#pragma once
// Boosters the player holds: id -> count, in insertion order. Counts never go below 0.
#include "game/data/OrderedDict.h"
#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserBoostersContainer : public SingletonBase<UserBoostersContainer> {
 public:
  // A new dictionary; a repeated id replaces the earlier count at its place.
  void SetModels(const RecordList<BoosterModel>& modelsToSet);
  // New records, one per entry, in order.
  RecordList<BoosterModel> GetModels() const;
  int GetBoostersCountById(int id) const;
  // Adds count, clamps the result at 0, then raises OnBoosterCountChanged(id, new count).
  void ChangeBoosterCountById(int id, int count);

 private:
  OrderedDict<int, int> boostersModelDict;
};
