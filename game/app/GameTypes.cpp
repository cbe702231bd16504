#include "game/app/GameTypes.h"

#include "engine/object/type_info.h"
#include "engine/runner.h"
#include "game/app/PausePopupController.h"
#include "game/audio/AudioManager.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/RopeHandler.h"
#include "game/core/TimerComponents.h"

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  engine::TypeRegistry::Add<DragNDropFunctional::DragNDropHandler>();
  engine::TypeRegistry::Add<RopeHandler>();
  engine::TypeRegistry::Add<CoreGame_TimerAnimationEvent>();
  engine::TypeRegistry::Add<TimerBehaviourScript>();
  engine::TypeRegistry::Add<PausePopupController>();
  engine::TypeRegistry::Add<AudioManager>();
  engine::TypeRegistry::Add<SoundController>();
}
