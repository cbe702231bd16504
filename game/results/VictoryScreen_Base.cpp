#include "game/results/VictoryScreen_Base.h"

#include <string>
#include <utility>

#include "engine/ui/button.h"
#include "game/app/ScreenManager.h"
#include "game/app/ScreenManagerEventManager.h"
#include "game/app/ScreenManagerParamsModel.h"
#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/results/PrizeManager.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

namespace {

using Controller = VictoryScreen_SceneController;

void Stat(const std::string& group, const std::string& name) { StatisticIncrement::Instance().Increment(group, name, 1); }

engine::Button* ButtonOn(engine::GameObject* target) {
  if (!target) return nullptr;
  if (auto* b = target->GetComponent<engine::Button>()) return b;
  return target->GetComponentInChildren<engine::Button>(true);
}

void PlayNext() {
  auto& progress = UserCoreProgressContainer::Instance();
  // The last level of a city whose successor is still closed leads to the map.
  if (progress.IsCityLastLevel() && !progress.IsCityOpened())
    Controller::ScreenManagerWorkToMap();
  else
    VictoryScreen_Base::ScreenManagerToCoreGame(progress.GetMaxLevel());
}

}  // namespace

void VictoryScreen_Base::OnEnable() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::VICTORY_SCREEN);
  Controller::rewardsGiven = false;
  havenIsFull = false;
  finalStateShown = false;
  catPutInHaven = false;
  Initialization();
  StartScenario();
}

void VictoryScreen_Base::Initialization() {
  if (!Instance) Instance = this;
  rewards.clear();
  if (auto prizes = Controller::GetRewards()) {
    int key = 0;
    for (const auto& prize : *prizes)
      if (prize) rewards[key++] = prize;
  }

  BindButton(shelter, [] {
    AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
    Controller::ScreenManagerToCatShelter();
  });
  BindButton(playButton, PlayNext);
  BindButton(reloadButton, [] {
    AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
    Controller::ScreenManagerReplayCurLevel();
  });
  BindButton(mapButton, [] {
    AudioManager::Instance().PlaySFX(CatsConfig::Sound::ROUND_BUTTON);
    Controller::ScreenManagerWorkToMap();
  });

  // The total already includes this win; the counter climbs the rest.
  score = UserCoreProgressContainer::Instance().GetStarsCount() - scoreDelta;
  ShowScore();
  CheckBoosters();
}

void VictoryScreen_Base::CheckBoosters() {
  boosters = ConfigLevelsContainer::Instance().GetBoostersOnLevel(UserCoreProgressContainer::Instance().GetActiveLevel());
  // Credited on every showing, replays included, before anything animates.
  if (boosters) PrizeManager::AddPrizes(*boosters);
}

void VictoryScreen_Base::StartScenario() {
  auto& progress = UserCoreProgressContainer::Instance();
  levelCompleted = progress.GetActiveLevel();
  if (Controller::isRerun) {
    score = progress.GetStarsCount();
    ShowScore();
  }
  // No animated sequence yet: straight to the final state.
  SkipAnimations();
}

void VictoryScreen_Base::SkipAnimations() {
  if (finalStateShown) return;
  finalStateShown = true;
  score = UserCoreProgressContainer::Instance().GetStarsCount();
  ShowScore();
  if (rewards.empty() || scoreDelta < 2)
    ShowNextButton();
  else
    RewardsAnim();
}

void VictoryScreen_Base::ShowNextButton() {
  finalStateShown = true;
  Show(nextButton);
  BindButton(nextButton, Step(&VictoryScreen_Base::RemoveUIElements));
}

void VictoryScreen_Base::RewardsAnim() {
  finalStateShown = true;
  // The rewards window is not built yet: the next button takes the prizes.
  Show(nextButton);
  BindButton(nextButton, Step(&VictoryScreen_Base::TakeRewards));
}

void VictoryScreen_Base::TakeRewards() {
  Stat(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_TAKE_BUTTON_CLICKED);
  DropRewards();
  RemoveUIElements();
}

void VictoryScreen_Base::DropRewards() {
  // Level prizes are resources whatever their entity_type says.
  for (const auto& [key, reward] : rewards)
    UserResourcesContainer::Instance().IncreaseResourceById(reward->entity_id, reward->count);
  Controller::rewardsGiven = true;
}

void VictoryScreen_Base::RemoveUIElements() {
  Stat(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_SCREEN_OPENED);
  Show(nextButton, false);
  ShowFinishControls();
}

void VictoryScreen_Base::ShowFinishControls() {
  Show(shelter);
  Show(reloadButton);
  Show(playButton);
  Show(mapButton);
}

void VictoryScreen_Base::ScreenManagerToCoreGame(int activeLevel) {
  Stat(Events::GROUP_BETWEEN_LEVELS, Events::BETWEEN_LEVELS_PLAY_NEXT_CLICKED);
  // Set first: the screen manager resolves the round layer by the active level.
  UserCoreProgressContainer::Instance().SetNewActiveLevel(activeLevel);
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_VICTORY,
                                                        ScreenManagerParamsModel(0, false));
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_CORE_GAME,
                                                        ScreenManagerParamsModel(0, true));
}

void VictoryScreen_Base::ShowScore() {
  if (scoreText) scoreText->text = std::to_string(score);
}

void VictoryScreen_Base::BindButton(const engine::Ref<engine::GameObject>& target, std::function<void()> action) {
  engine::Button* button = ButtonOn(target.get());
  if (!button) return;
  button->onClick.RemoveAllListeners();
  button->onClick.AddListener(std::move(action));
}

void VictoryScreen_Base::Show(const engine::Ref<engine::GameObject>& target, bool visible) {
  if (target) target->SetActive(visible);
}

std::function<void()> VictoryScreen_Base::Step(void (VictoryScreen_Base::*step)()) {
  engine::Ref<VictoryScreen_Base> self(this);
  return [self, step] {
    if (VictoryScreen_Base* screen = self.get()) (screen->*step)();
  };
}
