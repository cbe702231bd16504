#pragma once
// The player's cats and what each has been given.
//
// catsModelsDict keeps the cat records themselves, by cat_uniq_id, in insertion
// order; the shelter screens change them in place and add placeholder cats to
// the dictionary directly (GetCatsData, GetFakeSavedCatData). catsRequirements
// mirrors, per cat, resource id -> count given so far.
#include <memory>
#include <optional>

#include "game/data/OrderedDict.h"
#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserCatsContainer : public SingletonBase<UserCatsContainer> {
 public:
  using CatPtr = std::shared_ptr<CatModel>;
  using CatsDict = OrderedDict<int, CatPtr>;

  // Stores the cats in order. Two cats with one cat_uniq_id: the later replaces
  // the earlier (record and requirement map), at the earlier's place.
  void SetModels(const RecordList<CatModel>& modelsToSet);
  // A new array of the stored cats (the records themselves), in insertion order.
  RecordList<CatModel> GetModels() const;
  // The store's own dictionary, not a copy.
  CatsDict& GetCatsData() { return catsModelsDict; }
  CatPtr GetCatByUniqId(int uniqId) const;
  // Cats waiting in the shelter (catSaved false).
  int GetCatsCount() const;
  // Whether a won cat would be taken now: fewer cats waiting than slots. The
  // round asks this and AddNewCatModel follows the same rule, so a cat is never
  // promised and then refused.
  bool HasFreeSlot() const;
  // The greatest stored cat_uniq_id plus 1; 1 when there is none.
  int GetSafeUniqId() const;
  // Gives the cat a new id and the lowest slot no waiting cat holds; false (cat
  // not stored) when every slot is taken. Given-away cats and placeholders hold
  // no slot. The cat's id and isNew are set either way.
  bool AddNewCatModel(const CatPtr& catModelToAdd);
  // A cat given to a family: marked saved and gone from the store (and so from
  // the cat file) at once, so that nothing a player does afterwards, quitting
  // included, leaves it holding a slot. The caller's record stays valid.
  void GiveAwayCat(const CatPtr& cat);
  // Removes every cat given away (placeholders included) with its requirement map.
  void RemoveSavedCats();
  int GetCatRequirement(int catUniqId, int resId) const;
  // The cat's stored requirement entries (the records themselves), or none.
  std::optional<RecordList<CatRequirementsModel>> GetCatRequirements(int catUniqId) const;
  // Records resourceCount more of a resource given to a cat; raises
  // OnCatSatisfactionChanged. False when the cat is unknown or its kind does not
  // need the resource.
  bool UpdateCatRequirements(int uniqCatId, int resourceId, int resourceCount);
  // A placeholder cat for an empty slot, not stored: catSaved true, next free id.
  CatPtr GetFakeSavedCatData() const;

  // The shelter's slot count: slots_count of the current shelter level plus extra slots.
  static int SlotsCount();

 private:
  void AddRequirementMap(const CatModel& cat);

  CatsDict catsModelsDict;
  OrderedDict<int, OrderedDict<int, int>> catsRequirements;
};
