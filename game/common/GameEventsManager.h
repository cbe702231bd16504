#pragma once
// The game-wide event channels.
//
// A class of static channels, never instantiated. Subscribe with
// GameEventsManager::OnCatSaved.Subscribe(this, &MyClass::Handler) and take the
// handler down with the matching Unsubscribe. OnCatSaved.Raise() runs every
// handler at once, in subscription order, on the caller's thread.
// Channels are never cleared as a whole: receivers unsubscribe what they subscribed.
#include "engine/core/channel.h"

namespace engine {
class GameObject;
}

class GameEventsManager {
 public:
  GameEventsManager() = delete;

  // --- channels, in declared order -----------------------------------------

  // The backend's configuration answer has been handled, or the request failed.
  static inline engine::Channel<> OnGameDataLoadingFinished;
  // A drag ended and no rope is in collision: the board is solved.
  static inline engine::Channel<> OnRopesAreNotInCollision;
  // The round's clock ticked (every 0.05 s), or bonus time was added.
  static inline engine::Channel<> OnCoreGameTimerTick;
  static inline engine::Channel<> OnBoosterTimerClick;
  static inline engine::Channel<> OnUserStarPointsChange;
  static inline engine::Channel<> OnTimerPauseChange;
  static inline engine::Channel<> OnCatSatisfactionChanged;
  // One more cat was given away on the current shelter level.
  static inline engine::Channel<> OnCatSaved;
  static inline engine::Channel<> OnShelterHasNoSpace;
  // The rope the cut booster was dropped on.
  static inline engine::Channel<engine::GameObject*> OnRopeMustBeDestroyed;
  // (resource id, new count)
  static inline engine::Channel<int, int> OnResourceCountChanged;
  // (booster id, new count)
  static inline engine::Channel<int, int> OnBoosterCountChanged;
  // (the shelter's new level)
  static inline engine::Channel<int> OnHavenLevelChanged;
  // (id of the city that opened)
  static inline engine::Channel<int> OnCityUnlocked;
  static inline engine::Channel<> OnCoreGameClosed;
  // (sound on)
  static inline engine::Channel<bool> OnSoundChanged;
};
