#pragma once
// The channels through which the shelter's lists and pages ask the screens
// above them for a change: the scene controller changes the shown state or
// hides every state, the cat screen shows its popups and controls. Each is
// handled by the screen in force (the first of its kind that was shown).
#include "engine/core/channel.h"
#include "game/shelter/ShelterState.h"

class ShelterEventManager {
 public:
  ShelterEventManager() = delete;

  // (state) Show this state of the shelter.
  static inline engine::Channel<ShelterScreenState> OnStateRequested;
  // Hide every state (before leaving the shelter).
  static inline engine::Channel<> OnHideStatesRequested;
  // The back action of the page, the giveaway and the family.
  static inline engine::Channel<> OnBackRequested;
  // (resource id) The player has none of this resource to give.
  static inline engine::Channel<int> OnResourceMissing;
  // The tutorial's step on the cat page moves on.
  static inline engine::Channel<> OnTutorialStep;
  // The cat page's controls are due.
  static inline engine::Channel<> OnPageControlsNeeded;
};
