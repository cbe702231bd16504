#include "game/data/UserContainer.h"

#include "engine/services/services.h"
#include "game/app/GameEventsManager.h"
#include "game/data/SaturatingMath.h"

void UserContainer::SetUserModel(std::shared_ptr<UserModel> userModelToSet) {
  userModel = userModelToSet ? std::move(userModelToSet) : std::make_shared<UserModel>();
  userModel->device_id = engine::Services::Current().device->UniqueIdentifier();
  modelIsReady = true;
}

const std::shared_ptr<UserModel>& UserContainer::GetModel() {
  if (!userModel) userModel = std::make_shared<UserModel>();
  return userModel;
}

void UserContainer::IncreaseHavenEnterCount() {
  Model().haven_enter_count = SaturatingMath::Add(Model().haven_enter_count, 1);
  PlayerDataEventManager::TriggerOnPlayerDataChanged();
}

void UserContainer::SetSound(bool isActive) {
  Model().sound_active = isActive;
  GameEventsManager::TriggerOnSoundChanged(isActive);
  PlayerDataEventManager::TriggerOnPlayerDataChanged();
}
