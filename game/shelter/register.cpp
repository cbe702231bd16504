/*
 * Makes the shelter's classes known to the engine in one call: components go into the type
 * registry, and animator state behaviours into a registry of their own. Scene files refer to these
 * types, so the call has to come before a shelter scene is loaded.
 */
#include "game/shelter/register.h"

#include "engine/anim/state_machine_behaviour.h"
#include "engine/object/type_info.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatPage.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/Shelter_Giveaway.h"
#include "game/shelter/Shelter_ProgressBar.h"
#include "game/shelter/Shelter_SceneController.h"

void RegisterShelterTypes() {
  engine::TypeRegistry::Add<Shelter_SceneController>();
  engine::TypeRegistry::Add<Shelter_CatTransitionEvents>();
  engine::TypeRegistry::Add<Shelter_CatListScreen>();
  engine::TypeRegistry::Add<Shelter_CatsListTutorial>();
  engine::TypeRegistry::Add<Shelter_CatScreen>();
  engine::TypeRegistry::Add<Shelter_PrepareCat_AnimationEvents>();
  engine::TypeRegistry::Add<Shelter_PopupStarEvents>();
  engine::TypeRegistry::Add<Shelter_CatPageStorage>();
  engine::TypeRegistry::Add<Shelter_CatPageController>();
  engine::TypeRegistry::Add<Shelter_CatPageAnimationController>();
  engine::TypeRegistry::Add<Shelter_ResourceDragHandler>();
  engine::TypeRegistry::Add<Shelter_GiveawayCatController>();
  engine::TypeRegistry::Add<Shelter_FamilyController>();
  engine::TypeRegistry::Add<Shelter_ProgressBar>();
  // These two attach to animator states, not to game objects. Their key is the string given here,
  // so renaming the class alone does not change the name they are found under.
  engine::StateBehaviourRegistry::Add<Shelter_CatGlowSMB>("Shelter_CatGlowSMB");
  engine::StateBehaviourRegistry::Add<Shelter_Giveaway_Transition>("Shelter_Giveaway_Transition");
}
