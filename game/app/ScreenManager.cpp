#include "game/app/ScreenManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "game/audio/AudioManager.h"
#include "game/common/Events.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/SaturatingMath.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"

void ScreenManager::Awake() {
  // Every listed layer has the session from the start: the loading layer is
  // shown by device storage, before any request reaches this switcher.
  for (const auto& layer : screenLayersList)
    if (engine::GameObject* object = layer.get()) HandSession(*object);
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

void ScreenManager::OnScreenLayerUpdateHandler(Layer layer, ScreenManagerParamsModel layerParams) {
  // Resolved at the moment of the request, for hides as well as shows, so both
  // halves of a switch into a round agree on the layer.
  if (layer == Layer::CoreGame) layer = CoreGameLayer();
  const int index = LayerIndex(layer);
  if (index < 0 || index >= static_cast<int>(screenLayersList.size())) {
    engine::Log::Warning("ScreenManager: no layer " + std::to_string(index) + "; request ignored");
    return;
  }
  AudioManager::Instance().StopMusic();
  StartCoroutine(DelayLayerUpdate(layer, layerParams));
  if (!layerParams.isActive) lastLayerIndex = layer;
}

Layer ScreenManager::CoreGameLayer() const { return Layers::RoundLayerFor(session->player.progress.GetActiveLevel()); }

engine::Routine ScreenManager::DelayLayerUpdate(Layer layer, ScreenManagerParamsModel layerParams) {
  // Without a delay there is no suspension at all: StartCoroutine runs this to
  // the end, so the change is visible before the request returns. With one, the
  // scheduler wakes updates of equal due time in the order they were started.
  if (layerParams.delaySeconds > 0) co_await engine::WaitSeconds(layerParams.delaySeconds);
  ApplyLayerUpdate(layer, layerParams);
}

void ScreenManager::ApplyLayerUpdate(Layer layer, const ScreenManagerParamsModel& layerParams) {
  const int index = LayerIndex(layer);
  if (index < 0 || index >= static_cast<int>(screenLayersList.size())) return;
  engine::GameObject* object = screenLayersList[static_cast<std::size_t>(index)].get();

  if (layer == Layer::Victory) {
    if (layerParams.isActive)
      ShowVictoryCopy(object, layerParams);
    else
      HideVictoryCopy();
  } else if (object) {
    if (layerParams.isActive) HandSession(*object);
    object->SetActive(layerParams.isActive);
  } else {
    engine::Log::Warning("ScreenManager: layer " + std::to_string(index) + " is not set");
  }

  if (layer == Layer::Shelter && layerParams.isActive) {
    // The shelter's back button returns to the layer the player left for it.
    session->shelter.enteredFrom = lastActiveLayer;
    CountShelterEntry();
  }
  if (!layerParams.isActive) lastActiveLayer = layer;
}

void ScreenManager::ShowVictoryCopy(engine::GameObject* layerTemplate, const ScreenManagerParamsModel& layerParams) {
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
  // The copy is handed the outcome before it shows, so its screens start on it.
  if (layerParams.roundOutcome)
    if (auto* result = copy.GetComponent<VictoryScreen_SceneController>()) result->outcome = *layerParams.roundOutcome;
  HandSession(copy);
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
  UserContainer& user = session->player.user;
  const int entry = SaturatingMath::Add(user.GetHavenEnterCount(), 1);
  user.IncreaseHavenEnterCount();
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN_USERS,
                                           Events::Fill(Events::HAVEN_USERS_ENTERED_VALUE_TIMES, entry), 1);
}

void ScreenManager::HandSession(engine::GameObject& layer) const {
  if (!session) return;
  for (SessionUser* user : layer.GetComponentsInChildren<SessionUser>(true)) user->HandSession(session);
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
