/*
 * Hands the engine's type registry each component class of the round, so that scene files can name
 * them. It keeps no state of its own; the whole headers are included because the template needs
 * complete types.
 */
#include "game/core/register.h"

#include "engine/object/type_info.h"
#include "game/core/BoostersLogicHandler.h"
#include "game/core/CoreGameController.h"
#include "game/core/CoreGameTutorialController.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/PausePopupController.h"
#include "game/core/RopeHandler.h"
#include "game/core/TimerComponents.h"
#include "game/core/TutorialController.h"

void RegisterCoreTypes() {
  engine::TypeRegistry::Add<DragNDropFunctional::DragNDropHandler>();
  engine::TypeRegistry::Add<RopeHandler>();
  engine::TypeRegistry::Add<CoreGameController>();
  engine::TypeRegistry::Add<CoreGameTutorialController>();
  // Derives from CoreGameController but needs its own entry, since each call registers just the
  // type it names.
  engine::TypeRegistry::Add<TutorialController>();
  engine::TypeRegistry::Add<PausePopupController>();
  engine::TypeRegistry::Add<CutAnimationEvents>();
  engine::TypeRegistry::Add<CoreGame_TimerAnimationEvent>();
  engine::TypeRegistry::Add<TimerBehaviourScript>();
}
