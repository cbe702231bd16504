/*
 * Credits prizes by comparing entity_type with three known types, one branch per store; the list
 * version hands its non-null elements one by one to the single version. No record is kept of what
 * was credited, so passing the same list twice credits it twice.
 */
#include "game/results/PrizeManager.h"

#include "game/data/CatsConfig.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"

void PrizeManager::HandlePrize(PlayerStores& player, const PrizeModel& prize) {
  using Types = CatsConfig::PrizeTypes;
  if (prize.entity_type == Types::PRIZE_TYPE_BOOSTERS) {
    player.boosters.ChangeBoosterCountById(prize.entity_id, prize.count);
  } else if (prize.entity_type == Types::PRIZE_TYPE_STARS) {
    player.progress.AddFreeStars(prize.count);
  } else if (prize.entity_type == Types::PRIZE_TYPE_RESOURCES) {
    player.resources.IncreaseResourceById(prize.entity_id, prize.count);
  }
}

void PrizeManager::AddPrizes(PlayerStores& player, const RecordList<PrizeModel>& prizes) {
  for (const auto& prize : prizes)
    if (prize) HandlePrize(player, *prize);
}
