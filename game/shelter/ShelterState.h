#pragma once
// What the shelter's screens share: the state the shelter shows and the rules
// on a cat's needs. The cat being handled and the layer the shelter was
// entered from live in the session (ShelterFlow) the screens are handed. The
// screens below the shelter's scene controller ask for a change of state
// through ShelterEventManager, so none of them needs the controller itself.
#include <memory>

#include "game/common/Layers.h"
#include "game/data/ConfigModels.h"
#include "game/data/Session.h"
#include "game/data/UserModels.h"

class ConfigCatsContainer;

// The design spells the third state giveAwatCat.
enum class ShelterScreenState : int { catsList = 0, prepareCat = 1, giveAwayCat = 2, family = 3, catsListTutorial = 4 };

struct ShelterState {
  ShelterState() = delete;

  // The player's tutorial is on and a cat waits in the shelter: the list
  // opens in its first-time variant and keeps the player in it.
  static bool TutorialWithCat(const PlayerStores& player);
  // The cat was given at least what this need asks (a cat given nothing meets none).
  static bool CheckRequirement(const CatRequirementsModel& requirement, const CatModel& catData);
  // Every requirement of the cat's kind (found in `kinds`) is met by what the cat was given.
  static bool CheckCatRequirements(const ConfigCatsContainer& kinds, const CatModel& catData);
};
