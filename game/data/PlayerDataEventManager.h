#pragma once
// The data layer's own channel: the player's state changed.
//
// Every store operation that changes what the player files hold raises
// OnPlayerDataChanged once, after the change and after the store's own
// game-wide channel (OnCatSaved, OnHavenLevelChanged, ...): a recorded level
// result, an opened level or city, a cat added, a need met, a cat given away,
// a shelter level-up, resources, boosters, stars, the player's flags. Device
// storage listens and saves the changed files at the end of the frame, so no
// screen has to ask for a save. Loading the stores at start-up raises nothing.
#include "engine/core/channel.h"

class PlayerDataEventManager {
 public:
  PlayerDataEventManager() = delete;

  static inline engine::Channel<> OnPlayerDataChanged;
};
