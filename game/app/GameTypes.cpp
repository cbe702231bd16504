#include "game/app/GameTypes.h"

#include "engine/object/type_info.h"
#include "engine/runner.h"
#include "game/app/ComicsController.h"
#include "game/app/LoadingController.h"
#include "game/app/LevelBot.h"
#include "game/app/PausePopupController.h"
#include "game/app/PolicyScript.h"
#include "game/app/ScreenManager.h"
#include "game/app/SplashScreenController.h"
#include "game/app/UIFader.h"
#include "game/audio/AudioManager.h"
#include "game/backend/register.h"
#include "game/core/BoostersLogicHandler.h"
#include "game/core/CoreGameController.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/RopeHandler.h"
#include "game/core/TimerComponents.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  engine::TypeRegistry::Add<DragNDropFunctional::DragNDropHandler>();
  engine::TypeRegistry::Add<RopeHandler>();
  engine::TypeRegistry::Add<CoreGameController>();
  engine::TypeRegistry::Add<CutAnimationEvents>();
  engine::TypeRegistry::Add<CoreGame_TimerAnimationEvent>();
  engine::TypeRegistry::Add<TimerBehaviourScript>();
  engine::TypeRegistry::Add<PausePopupController>();
  engine::TypeRegistry::Add<LevelBot>();
  engine::TypeRegistry::Add<AudioManager>();
  engine::TypeRegistry::Add<SoundController>();
  RegisterBackendAndStorageTypes();
  engine::TypeRegistry::Add<ScreenManager>();
  engine::TypeRegistry::Add<UIFader>();
  engine::TypeRegistry::Add<SplashScreenController>();
  engine::TypeRegistry::Add<SplashScreenAnimationEvents>();
  engine::TypeRegistry::Add<LoadingController>();
  engine::TypeRegistry::Add<PolicyScript>();
  engine::TypeRegistry::Add<ComicsController>();
  engine::TypeRegistry::Add<VictoryScreen_SceneController>();
  engine::TypeRegistry::Add<VictoryScreen_Base>();
  engine::TypeRegistry::Add<VictoryScreen_1star>();
  engine::TypeRegistry::Add<VictoryScreen_2stars>();
  engine::TypeRegistry::Add<VictoryScreen_2starsNoRewards>();
  engine::TypeRegistry::Add<VictoryScreen_3stars>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoCatInHaven>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoRewards>();
  engine::TypeRegistry::Add<VictoryScreen_3starsNoSpace>();
  engine::TypeRegistry::Add<VictoryScreen_3starsTutorial>();
}
