/*
 * Guards access to the player's record so that one exists whenever it is asked for, and signals a
 * save only when a stored value really changes.
 */
#include "game/data/UserContainer.h"

#include "engine/services/services.h"
#include "game/common/GameEventsManager.h"
#include "game/data/SaturatingMath.h"

void UserContainer::SetUserModel(std::shared_ptr<UserModel> userModelToSet) {
  userModel = userModelToSet ? std::move(userModelToSet) : std::make_shared<UserModel>();
  // Written after the record is chosen, so an id loaded with the record does not survive.
  userModel->device_id = engine::Services::Current().device->UniqueIdentifier();
  modelIsReady = true;
}

const std::shared_ptr<UserModel>& UserContainer::GetModel() {
  if (!userModel) userModel = std::make_shared<UserModel>();
  return userModel;
}

void UserContainer::IncreaseHavenEnterCount() {
  const int count = SaturatingMath::Add(Model().haven_enter_count, 1);
  if (count == Model().haven_enter_count) return;  // at the largest count already
  Model().haven_enter_count = count;
  PlayerDataEventManager::OnPlayerDataChanged.Raise();
}

void UserContainer::SetSound(bool isActive) {
  // Compared before the flag is overwritten; afterwards the two would be equal and no save would
  // be signalled.
  const bool changed = Model().sound_active != isActive;
  Model().sound_active = isActive;
  GameEventsManager::OnSoundChanged.Raise(isActive);
  if (changed) PlayerDataEventManager::OnPlayerDataChanged.Raise();
}
