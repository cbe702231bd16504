#pragma once
// Flags of the player and the device (the UserModel record). Every setter
// raises PlayerDataEventManager::OnPlayerDataChanged after a change, and only
// then: setting a flag to what it already is (the first-run flag cleared at
// every pause) schedules no save.
#include <memory>

#include "game/data/PlayerDataEventManager.h"
#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserContainer : public SingletonBase<UserContainer> {
 public:
  // False until the first SetUserModel.
  static inline bool modelIsReady = false;

  // Keeps the record itself (a null one is replaced by a default record) and
  // overwrites its device_id with this device's unique identifier.
  void SetUserModel(std::shared_ptr<UserModel> userModelToSet);
  // The kept record, not a copy. Before SetUserModel, a default record.
  const std::shared_ptr<UserModel>& GetModel();

  bool IsTutorialActive() { return !Model().tutorial_completed; }
  void SetTutorialCompleted() { Set(&UserModel::tutorial_completed, true); }
  bool IsFirstRun() { return Model().is_first_run; }
  void UnsetFirstRun() { Set(&UserModel::is_first_run, false); }
  bool IsComicsActive() { return Model().is_comics_active; }
  void CloseComics() { Set(&UserModel::is_comics_active, false); }
  bool IsPolicyAccepted() { return Model().is_policy_accepted; }
  void SetPolicyAccepted() { Set(&UserModel::is_policy_accepted, true); }
  int GetHavenEnterCount() { return Model().haven_enter_count; }
  void IncreaseHavenEnterCount();
  bool GetResourceGiven() { return Model().resource_given; }
  void SetResourceGiven(bool resourceGiven) { Set(&UserModel::resource_given, resourceGiven); }
  bool GetSound() { return Model().sound_active; }
  // Stores the flag, then raises GameEventsManager::OnSoundChanged (even when
  // it was already so).
  void SetSound(bool isActive);

 private:
  UserModel& Model() { return *GetModel(); }
  void Set(bool UserModel::*flag, bool value) {
    if (Model().*flag == value) return;
    Model().*flag = value;
    PlayerDataEventManager::OnPlayerDataChanged.Raise();
  }

  std::shared_ptr<UserModel> userModel;
};
