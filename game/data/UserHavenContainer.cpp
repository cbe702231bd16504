/*
 * Holds the shelter's progress and announces its changes. SetModel and GetModel copy it from and
 * to a record without raising events, while the setters store first and then raise. Counting a
 * given-away cat can lead on into SetLevel.
 */
#include "game/data/UserHavenContainer.h"

#include "game/common/GameEventsManager.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/PlayerDataEventManager.h"
#include "game/data/SaturatingMath.h"

void UserHavenContainer::SetModel(const UserHavenModel& model) {
  level = model.level;
  catsSavedOnLevel = model.cats_saved_on_level;
  additionalSlots = model.add_slots;
}

std::shared_ptr<UserHavenModel> UserHavenContainer::GetModel() const {
  return std::make_shared<UserHavenModel>(UserHavenModel{level, catsSavedOnLevel, additionalSlots});
}

void UserHavenContainer::SetLevel(int value) {
  if (value <= 0) return;
  level = value;
  catsSavedOnLevel = 0;
  GameEventsManager::OnHavenLevelChanged.Raise(value);
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserHavenContainer::SetAdditionalSlots(int count) {
  if (count <= 0) return;
  additionalSlots = count;
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserHavenContainer::IncreaseCatsSavedOnLevel() {
  catsSavedOnLevel = SaturatingMath::Add(catsSavedOnLevel, 1);
  // Capacity belongs to the level the cat was counted on, so it is read before SetLevel moves that
  // level.
  const int capacity = ConfigHavensContainer::Instance().GetHavenConfigByLevel(level)->level_capacity;
  GameEventsManager::OnCatSaved.Raise();
  if (catsSavedOnLevel < capacity) {
    PlayerDataEventManager::OnPlayerDataChanged.Raise();
    return;
  }
  // SetLevel zeroes the counter and raises OnPlayerDataChanged, so this path does not raise it
  // again. With capacity 5, the fifth cat on level 1 gives level 2, counter 0 and marker 3.
  SetLevel(SaturatingMath::Add(level, 1));
  pendingLevelUp = SaturatingMath::Add(level, 1);
}
