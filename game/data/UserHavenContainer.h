#pragma once
// The shelter's level, the cats given away on it and the extra slots.
#include <memory>

#include "game/data/SingletonBase.h"
#include "game/data/UserModels.h"

class UserHavenContainer : public SingletonBase<UserHavenContainer> {
 public:
  void SetModel(const UserHavenModel& model);
  // A new record with the three values.
  std::shared_ptr<UserHavenModel> GetModel() const;

  int GetLevel() const { return level; }
  int GetCatsSavedOnLevel() const { return catsSavedOnLevel; }
  int GetAdditionalSlots() const { return additionalSlots; }

  // Only for value > 0: sets the level, resets the counter, raises OnHavenLevelChanged.
  void SetLevel(int value);
  // Only for count > 0: sets (not adds) the extra slots.
  void SetAdditionalSlots(int count);
  // Counts one more cat given away and raises OnCatSaved. When the count reaches
  // the level's capacity the shelter rises a level and the pending level-up
  // marker (pendingLevelUp) is set to the new level plus one.
  void IncreaseCatsSavedOnLevel();

  // The pending shelter level-up: above 0, a level-up is due and the shelter's
  // cat screen shows its popup the next time it opens, then sets this back to
  // 0. Not stored: a level-up not yet shown when the game ends is not shown.
  int pendingLevelUp = 0;

 private:
  int level = 1;
  int catsSavedOnLevel = 0;
  int additionalSlots = 0;
};
