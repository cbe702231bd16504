/*
 * Hands the component classes of the results layer to the engine's type registry, one call per
 * class, with no condition and no state of its own.
 */
#include "game/results/register.h"

#include "engine/object/type_info.h"
#include "game/results/VictoryScreen_CatAnimationController.h"
#include "game/results/VictoryScreen_Relays.h"
#include "game/results/VictoryScreen_ResourcesDrop.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"

// The list is kept by hand: a new results component needs its own line here, because nothing in
// this function discovers types. Each call needs the full class, which is why every header that
// declares one of them is included above.
void RegisterResultsTypes() {
  engine::TypeRegistry::Add<VictoryScreen_SceneController>();
  // The shared base is entered as a type in its own right, beside the screens that derive from it.
  engine::TypeRegistry::Add<VictoryScreen_Base>();
  engine::TypeRegistry::Add<VictoryScreen_1star>();
  engine::TypeRegistry::Add<VictoryScreen_2stars>();
  engine::TypeRegistry::Add<VictoryScreen_2starsNoRewards>();
  engine::TypeRegistry::Add<VictoryScreen_3stars>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoCatInHaven>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoRewards>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoSpace>();
  engine::TypeRegistry::Add<VictoryScreen_3starsTutorial>();
  engine::TypeRegistry::Add<VictoryScreen_ResourcesDrop>();
  engine::TypeRegistry::Add<VictoryScreen_CatAnimationController>();
  engine::TypeRegistry::Add<VictoryScreen_CatEmptyClassHack>();
  engine::TypeRegistry::Add<VictoryScreen_CatEvents>();
  engine::TypeRegistry::Add<VictoryScreen_ShelterEvents>();
  engine::TypeRegistry::Add<VictoryScreen_ReloadButtonEvents>();
  engine::TypeRegistry::Add<VictoryScreen_FlyingBoosterEvents>();
}
