#include "game/results/register.h"

#include "engine/object/type_info.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"

void RegisterResultsTypes() {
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
