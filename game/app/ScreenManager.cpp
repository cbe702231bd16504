#include "game/app/ScreenManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "game/app/ScreenManagerEventManager.h"
#include "game/audio/AudioManager.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

void ScreenManager::Awake() {
  if (subscribed_) return;
  subscribed_ = true;
  ScreenManagerEventManager::OnScreenLayerUpdate.Subscribe(this, &ScreenManager::OnScreenLayerUpdateHandler);
  ScreenManagerEventManager::OnReturnToLastLayer.Subscribe(this, &ScreenManager::OnReturnToLastLayer);
  ScreenManagerEventManager::OnSplashScreenNeeded.Subscribe(this, &ScreenManager::OnSplashScreenNeeded);
  ScreenManagerEventManager::OnNeedToChangeLayers.Subscribe(this, &ScreenManager::OnNeedToChangeLayers);
}

void ScreenManager::OnDestroy() {
  if (subscribed_) {
    subscribed_ = false;
    ScreenManagerEventManager::OnScreenLayerUpdate.Unsubscribe(this, &ScreenManager::OnScreenLayerUpdateHandler);
    ScreenManagerEventManager::OnReturnToLastLayer.Unsubscribe(this, &ScreenManager::OnReturnToLastLayer);
    ScreenManagerEventManager::OnSplashScreenNeeded.Unsubscribe(this, &ScreenManager::OnSplashScreenNeeded);
    ScreenManagerEventManager::OnNeedToChangeLayers.Unsubscribe(this, &ScreenManager::OnNeedToChangeLayers);
  }
  // Pending updates must not land after the switcher is gone.
  StopAllCoroutines();
}

void ScreenManager::OnScreenLayerUpdateHandler(int layerIndex, ScreenManagerParamsModel layerParams) {
  // Resolved at the moment of the request, for hides as well as shows, so both
  // halves of a switch into a round agree on the layer.
  if (layerIndex == LAYER_NAME_CORE_GAME) layerIndex = CoreGameLayer();
  if (layerIndex < 0 || layerIndex >= static_cast<int>(screenLayersList.size())) {
    engine::Log::Warning("ScreenManager: no layer " + std::to_string(layerIndex) + "; request ignored");
    return;
  }
  AudioManager::Instance().StopMusic();
  StartCoroutine(DelayLayerUpdate(layerIndex, layerParams));
  if (!layerParams.isActive) lastLayerIndex = layerIndex;
}

int ScreenManager::CoreGameLayer() const {
  const int level = UserCoreProgressContainer::Instance().GetActiveLevel();
  if (level == CORE_TUTORIAL_LEVEL) return LAYER_NAME_TUTORIAL_CORE;
  if (level == TIMER_TUTORIAL_LEVEL) return LAYER_NAME_TUTORIAL_TIMER;
  return LAYER_NAME_CORE_GAME;
}

engine::Routine ScreenManager::DelayLayerUpdate(int layerIndex, ScreenManagerParamsModel layerParams) {
  // Without a delay there is no suspension at all: StartCoroutine runs this to
  // the end, so the change is visible before the request returns. With one, the
  // scheduler wakes updates of equal due time in the order they were started.
  if (layerParams.delaySeconds > 0) co_await engine::WaitSeconds(layerParams.delaySeconds);
  ApplyLayerUpdate(layerIndex, layerParams);
}

void ScreenManager::ApplyLayerUpdate(int layerIndex, const ScreenManagerParamsModel& layerParams) {
  if (layerIndex < 0 || layerIndex >= static_cast<int>(screenLayersList.size())) return;
  engine::GameObject* layer = screenLayersList[static_cast<std::size_t>(layerIndex)].get();

  if (layerIndex == LAYER_NAME_VICTORY) {
    if (layerParams.isActive)
      ShowVictoryCopy(layer);
    else
      HideVictoryCopy();
  } else if (layer) {
    layer->SetActive(layerParams.isActive);
  } else {
    engine::Log::Warning("ScreenManager: layer " + std::to_string(layerIndex) + " is not set");
  }

  if (layerIndex == LAYER_NAME_CAT_SHELTER && layerParams.isActive) {
    shelterEnteredFrom = lastActiveLayer;
    CountShelterEntry();
  }
  if (!layerParams.isActive) lastActiveLayer = layerIndex;
}

void ScreenManager::ShowVictoryCopy(engine::GameObject* layerTemplate) {
  if (!layerTemplate) {
    engine::Log::Warning("ScreenManager: the result layer template is not set");
    return;
  }
  // A copy still standing from an earlier showing would be left behind for
  // good once victoryScreen points at the new one.
  HideVictoryCopy();
  // The copy sits beside its template, so it is laid out and drawn like it.
  engine::GameObject& copy = gameObject().scene().Instantiate(*layerTemplate, layerTemplate->parent());
  victoryScreen = &copy;
  copy.SetActive(true);
}

void ScreenManager::HideVictoryCopy() {
  engine::GameObject* copy = victoryScreen.get();
  victoryScreen.Reset();
  if (!copy) return;
  // Hidden now (its screen takes its handlers down at once), freed at the end of the frame.
  copy->SetActive(false);
  copy->scene().Destroy(copy);
}

void ScreenManager::CountShelterEntry() {
  UserContainer& user = UserContainer::Instance();
  const int entry = user.GetHavenEnterCount() + 1;
  user.IncreaseHavenEnterCount();
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN_USERS,
                                           Events::Fill(Events::HAVEN_USERS_ENTERED_VALUE_TIMES, entry), 1);
}

void ScreenManager::OnReturnToLastLayer(ScreenManagerParamsModel layerParams) {
  layerParams.isActive = true;
  AudioManager::Instance().StopMusic();
  StartCoroutine(DelayLayerUpdate(lastLayerIndex, layerParams));
}

void ScreenManager::OnSplashScreenNeeded() {
  if (engine::GameObject* splash = splashScreen.get())
    splash->SetActive(true);
  else
    engine::Log::Warning("ScreenManager: no splash screen set");
}

void ScreenManager::OnNeedToChangeLayers(int /*layerToHide*/, int /*layerToShow*/) {}
