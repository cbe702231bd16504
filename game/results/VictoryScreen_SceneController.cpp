#include "game/results/VictoryScreen_SceneController.h"

#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/common/Events.h"
#include "game/common/StatisticIncrement.h"

void VictoryScreen_SceneController::OnEnable() {
  if (!Instance) Instance = this;
  isRerun = UserCoreProgressContainer::Instance().GetLastRunIsRerun();
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_OPENED);
  canvases = {canvas3starsNoCatInHaven, canvas3starsNoRewards, canvas3starsTutorial, canvas3starsNoSpace,
              canvas3stars,             canvas2starsNoRewards, canvas2stars,         canvas1star};
  SetActiveCanvas();
}

void VictoryScreen_SceneController::OnDisable() {
  isRerun = false;
  gotCatFromCore = false;
}

VictoryScreen_SceneController::States VictoryScreen_SceneController::ChooseState(int stars, int level, bool rerun,
                                                                                 bool hadCat, bool noSpace,
                                                                                 bool catDue, int maxLevelAfter) {
  constexpr int kFirstRewardLevel = CatsConfig::Core::MIN_LEVEL_FOR_REWARDS;
  if (stars == 2) return maxLevelAfter - 1 >= kFirstRewardLevel ? State2stars : State2starsNoRewards;
  if (stars != 3) return State1star;
  if (level < 3) return State3starsNoRewards;
  if (level == 3) return rerun ? State3starsNoRewards : State3starsTutorial;
  if (catDue) return State3stars;
  if (!hadCat && noSpace) return State3starsNoSpace;
  return State3starsNoCatInHaven;
}

std::optional<RecordList<PrizeModel>> VictoryScreen_SceneController::GetRewards() {
  auto prizes =
      ConfigLevelsContainer::Instance().GetPrizesByLevel(UserCoreProgressContainer::Instance().GetActiveLevel());
  if (!prizes) return prizes;
  auto& stats = StatisticIncrement::Instance();
  for (const auto& prize : *prizes) {
    if (!prize) continue;
    switch (prize->entity_id) {
      case 1: stats.Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_RESOURCE_1_DROPPED); break;
      case 2: stats.Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_RESOURCE_2_DROPPED); break;
      case 3: stats.Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_RESOURCE_3_DROPPED); break;
      default: break;
    }
  }
  return prizes;
}

engine::GameObject* VictoryScreen_SceneController::CanvasOf(States state) const {
  switch (state) {
    case State3stars: return canvas3stars.get();
    case State3starsTutorial: return canvas3starsTutorial.get();
    case State3starsNoSpace: return canvas3starsNoSpace.get();
    case State2stars: return canvas2stars.get();
    case State1star: return canvas1star.get();
    case State2starsNoRewards: return canvas2starsNoRewards.get();
    case State3starsNoRewards: return canvas3starsNoRewards.get();
    case State3starsNoCatInHaven: return canvas3starsNoCatInHaven.get();
  }
  return nullptr;
}

void VictoryScreen_SceneController::SetActiveCanvas() {
  for (const auto& canvas : canvases)
    if (canvas) canvas->SetActive(false);
  // Showing the root starts its screen, so this comes last.
  if (engine::GameObject* shown = CanvasOf(activeScenario)) shown->SetActive(true);
}

void VictoryScreen_SceneController::SendHavenStat() {
  auto haven = ConfigHavensContainer::Instance().GetHavenConfigByLevel(UserHavenContainer::Instance().GetLevel());
  const bool notFull = UserCatsContainer::Instance().GetCatsCount() < haven->level_capacity;
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS,
       notFull ? Events::BETWEEN_LEVELS_HAVEN_OPENED_NOT_FULL : Events::BETWEEN_LEVELS_HAVEN_OPENED_FULL);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_VICTORY_SCREEN_TO_CAT_SHELTER);
}

void VictoryScreen_SceneController::ScreenManagerToCatShelter() {
  SendHavenStat();
  SwitchLayersUnderSplash(Layer::Victory, Layer::Shelter);
}

void VictoryScreen_SceneController::ScreenManagerWorkToMap() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_MAP_OPENED);
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_MAP_BUTTON_CLICKED);
  SwitchLayersUnderSplash(Layer::Victory, Layer::Map);
}

void VictoryScreen_SceneController::ScreenManagerReplayCurLevel() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_REPLAY_CLICKED);
  SwitchLayersUnderSplash(Layer::Victory, Layer::CoreGame);
}
