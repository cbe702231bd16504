#include "game/results/VictoryScreens.h"

#include "game/data/CatsConfig.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

namespace {

constexpr int kFirstCatLevel = 4;

int ActiveLevel() { return UserCoreProgressContainer::Instance().GetActiveLevel(); }

// The ending of the screens that lead straight to the next level.
void StartNextLevel() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_SCREEN_OPENED, 1);
  VictoryScreen_Base::ScreenManagerToCoreGame(UserCoreProgressContainer::Instance().GetMaxLevel());
}

template <class Screen>
void TakeInstance(Screen* screen) {
  if (!Screen::Instance) Screen::Instance = screen;
}

}  // namespace

void VictoryScreen_1star::OnEnable() {
  scoreDelta = 1;
  VictoryScreen_Base::OnEnable();
}

void VictoryScreen_2stars::OnEnable() {
  scoreDelta = 2;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_2starsNoRewards::OnEnable() {
  scoreDelta = 2;
  VictoryScreen_Base::OnEnable();
}

void VictoryScreen_2starsNoRewards::StartScenario() {
  VictoryScreen_Base::StartScenario();
  Show(playButton);
}

void VictoryScreen_2starsNoRewards::RemoveUIElements() { StartNextLevel(); }

void VictoryScreen_3stars::OnEnable() {
  scoreDelta = 3;
  showOnlyShelterButton = ActiveLevel() == kFirstCatLevel;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3stars::RemoveUIElements() {
  StatisticIncrement::Instance().Increment(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_SCREEN_OPENED, 1);
  Show(nextButton, false);
  // The round has already put the cat into the shelter.
  catPutInHaven = true;
  Show(shelter);
  if (showOnlyShelterButton) return;
  Show(reloadButton);
  Show(playButton);
  Show(mapButton);
}

void VictoryScreen_3starsNoCatInHaven::OnEnable() {
  scoreDelta = 2;
  showOnlyShelterButton = ActiveLevel() == kFirstCatLevel;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsNoRewards::OnEnable() {
  scoreDelta = 3;
  VictoryScreen_Base::OnEnable();
}

void VictoryScreen_3starsNoRewards::StartScenario() {
  VictoryScreen_Base::StartScenario();
  Show(playButton);
}

void VictoryScreen_3starsNoRewards::RemoveUIElements() { StartNextLevel(); }

void VictoryScreen_3starsNoSpace::OnEnable() {
  scoreDelta = 3;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsTutorial::OnEnable() {
  scoreDelta = 3;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsTutorial::StartScenario() {
  VictoryScreen_Base::StartScenario();
  // The booster's flight will credit it; until the flight exists it is given
  // here, on the first run only, as the flight would.
  if (!VictoryScreen_SceneController::isRerun)
    UserBoostersContainer::Instance().ChangeBoosterCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME, 1);
  Show(playButton);
}

void VictoryScreen_3starsTutorial::RemoveUIElements() { StartNextLevel(); }
