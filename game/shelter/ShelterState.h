#pragma once
// What the shelter's screens share: the state the shelter shows, the cat being
// handled, and the rules on a cat's needs. The screens below the shelter's
// scene controller read these here and ask for a change of state through
// ShelterEventManager, so none of them needs the controller itself.
#include <memory>

#include "game/common/Layers.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

// The design spells the third state giveAwatCat.
enum class ShelterScreenState : int { catsList = 0, prepareCat = 1, giveAwayCat = 2, family = 3, catsListTutorial = 4 };

struct ShelterState {
  ShelterState() = delete;

  // The cat of the open page or the one being given away; may be the
  // placeholder of an empty slot.
  static inline std::shared_ptr<CatModel> activeCatData;
  // The layer the player left for the shelter when it was last shown (set by
  // the layer switcher): its back button returns to the lobby from the lobby,
  // else to the map.
  static inline Layer enteredFrom = Layer::Map;

  // The player's tutorial is on and a cat waits in the shelter: the list
  // opens in its first-time variant and keeps the player in it.
  static bool TutorialWithCat();
  // The cat was given at least what this need asks (a cat given nothing meets none).
  static bool CheckRequirement(const CatRequirementsModel& requirement, const CatModel& catData);
  // Every requirement of the cat's kind is met by what the cat was given.
  static bool CheckCatRequirements(const CatModel& catData);
};
