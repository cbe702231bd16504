/*
 * Shows the one screen root that matches the round's outcome and holds the exits from the result
 * layer. OnEnable rebuilds the list of roots and then switches them, so the outcome has to be set
 * before the layer is enabled. Screens and relays reach the outcome by walking up from their own
 * object to this controller. The exits are static: they send their statistics first and then
 * switch layers under the splash.
 */
#include "game/results/VictoryScreen_SceneController.h"

#include "game/common/Events.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"

void VictoryScreen_SceneController::OnEnable() {
  // An Instance that is still set is kept, so a second controller enabled beside it does not
  // replace it.
  if (!Instance) Instance = this;
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_OPENED);
  // Filled before SetActiveCanvas, which hides just the roots in this list.
  canvases = {canvas3starsNoCatInHaven, canvas3starsNoRewards, canvas3starsTutorial, canvas3starsNoSpace, canvas3stars,
              canvas2starsNoRewards,    canvas2stars,          canvas1star};
  SetActiveCanvas();
}

VictoryScreen_SceneController* VictoryScreen_SceneController::Of(const engine::GameObject& object) {
  return object.GetComponentInParent<VictoryScreen_SceneController>();
}

const RoundOutcome& VictoryScreen_SceneController::OutcomeOf(const engine::GameObject& object) {
  // Static, so that the returned reference stays valid for objects outside a result layer. A
  // reference to a real layer's outcome lasts only as long as that layer.
  static const RoundOutcome none;
  const VictoryScreen_SceneController* layer = Of(object);
  return layer ? layer->outcome : none;
}

// Counts as it reads: a second call for the same showing would send the "dropped" statistics
// again. Prizes with ids 1, 3 and 7 send two increments, and all three records are returned.
std::optional<RecordList<PrizeModel>> VictoryScreen_SceneController::GetRewards(const Session& session) {
  auto prizes = session.config.levels.GetPrizesByLevel(session.player.progress.GetActiveLevel());
  if (!prizes) return prizes;
  auto& stats = StatisticIncrement::Instance();
  for (const auto& prize : *prizes) {
    // A null entry is skipped for the statistics but stays in the returned list, so callers must
    // expect it.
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

engine::GameObject* VictoryScreen_SceneController::CanvasOf(ResultScreen screen) const {
  switch (screen) {
    case ResultScreen::ThreeStars: return canvas3stars.get();
    case ResultScreen::ThreeStarsTutorial: return canvas3starsTutorial.get();
    case ResultScreen::ThreeStarsNoSpace: return canvas3starsNoSpace.get();
    case ResultScreen::TwoStars: return canvas2stars.get();
    case ResultScreen::OneStar: return canvas1star.get();
    case ResultScreen::TwoStarsNoRewards: return canvas2starsNoRewards.get();
    case ResultScreen::ThreeStarsNoRewards: return canvas3starsNoRewards.get();
    case ResultScreen::ThreeStarsNoCatInHaven: return canvas3starsNoCatInHaven.get();
  }
  // Reached only by a value that matches no case; SetActiveCanvas then leaves all roots hidden.
  return nullptr;
}

void VictoryScreen_SceneController::SetActiveCanvas() {
  for (const auto& canvas : canvases)
    if (canvas) canvas->SetActive(false);
  // Showing the root starts its screen, so this comes last.
  if (engine::GameObject* shown = CanvasOf(outcome.screen)) shown->SetActive(true);
}

void VictoryScreen_SceneController::SendHavenStat(const Session& session) {
  auto shelterLevel = session.config.shelter.GetHavenConfigByLevel(session.player.shelter.GetLevel());
  // A shelter filled exactly to capacity counts as full: with a capacity of 5, four cats give "not
  // full" and five give "full".
  const bool notFull = session.player.cats.GetCatsCount() < shelterLevel->level_capacity;
  StatisticIncrement::Instance().Increment(
      Events::GROUP_BETWEEN_LEVELS,
      notFull ? Events::BETWEEN_LEVELS_HAVEN_OPENED_NOT_FULL : Events::BETWEEN_LEVELS_HAVEN_OPENED_FULL);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_VICTORY_SCREEN_TO_CAT_SHELTER);
}

void VictoryScreen_SceneController::ScreenManagerToCatShelter(const Session& session) {
  SendHavenStat(session);
  SwitchLayersUnderSplash(Layer::Victory, Layer::Shelter);
}

void VictoryScreen_SceneController::ScreenManagerWorkToMap() {
  // Opening the map is counted in two groups, as a move between levels and as a click on this
  // screen; a replay is counted only in the first.
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_MAP_OPENED);
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_MAP_BUTTON_CLICKED);
  SwitchLayersUnderSplash(Layer::Victory, Layer::Map);
}

void VictoryScreen_SceneController::ScreenManagerReplayCurLevel() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_REPLAY_CLICKED);
  SwitchLayersUnderSplash(Layer::Victory, Layer::CoreGame);
}
