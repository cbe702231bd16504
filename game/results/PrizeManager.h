#pragma once
// Credits prize records to the player's stores.
//
// A prize's entity_type picks the store ("boosters", "stars", "resources",
// compared exactly, case included); any other type is ignored, so a prize
// list from a newer configuration with types this build does not know
// still credits the rest.
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"
#include "game/data/Session.h"

class PrizeManager {
 public:
  PrizeManager() = delete;

  // Into the player's stores `player`: boosters: ChangeBoosterCountById(entity_id,
  // count); stars: AddFreeStars(count) (entity_id unused); resources:
  // IncreaseResourceById(entity_id, count).
  static void HandlePrize(PlayerStores& player, const PrizeModel& prize);
  // HandlePrize for each prize in array order; null elements are skipped.
  static void AddPrizes(PlayerStores& player, const RecordList<PrizeModel>& prizes);
  static void AddPrizes(PlayerStores& player, const PrizeModel& prize) { HandlePrize(player, prize); }
};
