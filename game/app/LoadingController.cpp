#include "game/app/LoadingController.h"

#include "engine/core/log.h"
#include "engine/runtime.h"
#include "game/app/ScreenManager.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/ScreenManagerEventManager.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CurDeviceWorkerEventManager.h"
#include "game/data/UserContainer.h"
#include "game/i18n/GameLanguage.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/AdsService.h"

namespace {
// Ten steps of 0.1 do not add up to exactly 1 in floating point (nor does 3 ×
// 0.1 reach exactly 0.3), so a bar within this much of full is full, and the
// percentage is taken with the same slack before truncating.
constexpr float kFillSlack = 1e-4f;

}  // namespace

LoadingController::LoadingController() {
  texts.Set(30, "loading.step_30");
  texts.Set(60, "loading.step_60");
  texts.Set(100, "loading.step_100");
}

void LoadingController::OnEnable() {
  // Device storage raises OnDataLoaded once, in the step it starts; the screen
  // stays subscribed while hidden so a later showing cannot miss or double it.
  if (!subscribed_) {
    // Guards against a second subscription at a later showing; OnDestroy uses the same flag to
    // undo it exactly once.
    subscribed_ = true;
    CurDeviceWorkerEventManager::OnDataLoaded.Subscribe(this, &LoadingController::OnFinishDataLoaded);
  }
  StartCoroutine(Fill());
}

void LoadingController::OnDisable() {
  if (engine::Runtime* rt = engine::Runtime::Current()) rt->NotifyLoadingFinished();
}

void LoadingController::Start() {
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_LOADING);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_TUTORIALS_LOADING);
  AdsService::Instance().Init();
  // The audio sources start unmuted; one toggle brings them in line with a
  // stored "sound off".
  if (!UserContainer::Instance().GetSound()) AudioManager::Instance().ToggleSound();
}

void LoadingController::FixedUpdate() {
  if (startDataLoaded && startLoaderFinished) ScreenManagerWork();
}

void LoadingController::OnDestroy() {
  if (subscribed_) {
    subscribed_ = false;
    CurDeviceWorkerEventManager::OnDataLoaded.Unsubscribe(this, &LoadingController::OnFinishDataLoaded);
  }
  StopAllCoroutines();
}

void LoadingController::OnFinishDataLoaded(const std::string& /*configData*/, const std::string& /*userData*/,
                                           const std::string& /*coreData*/, const std::string& /*catData*/,
                                           const std::string& /*havenData*/, const std::string& /*resourcesData*/,
                                           const std::string& /*boostersData*/) {
  startDataLoaded = true;
}

const std::string* LoadingController::TextFor(int percent) const {
  for (const auto& [threshold, text] : texts)
    if (threshold > percent) return &text;
  return nullptr;
}

engine::Routine LoadingController::Fill() {
  if (!fill) engine::Log::Warning("LoadingController: no progress bar set; filling an invisible one");
  float value = fill ? fill->fillAmount() : 0.0f;
  for (;;) {
    if (engine::Image* bar = fill.get()) value = bar->fillAmount();
    value += FILL_STEP;
    if (value >= 1.0f - kFillSlack) value = 1.0f;
    if (engine::Image* bar = fill.get()) {
      bar->SetFillAmount(value);
      value = bar->fillAmount();
    }

    const int percent = static_cast<int>((value + kFillSlack) * 100.0f);
    if (const std::string* label = TextFor(percent))
      if (engine::Text* t = progressBarLabel.get()) t->SetKey(*label);

    co_await engine::WaitSeconds(FILL_STEP_SECONDS);
    if (value >= 1.0f) break;
  }
  startLoaderFinished = true;
}

void LoadingController::ScreenManagerWork() {
  // The player's data is read: their own choice of language, if any, from here on.
  GameLanguage::ApplyPlayerChoice(gameObject().scene());
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Loading, ScreenManagerParamsModel(SWITCH_DELAY, false));
  Layer next = Layer::Lobby;
  if (!player().user.IsPolicyAccepted())
    next = Layer::Policy;
  else if (player().progress.GetMaxLevel() < LOBBY_FROM_LEVEL)
    next = Layer::CoreGame;
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(next, ScreenManagerParamsModel(SWITCH_DELAY, true));
}

void LoadingController::ShowPaw() {
  if (engine::Button* button = paw.get()) {
    button->gameObject().SetActive(true);
    BindOnly(button, this, &LoadingController::OnPawClicked);
  }
  Invoke([this] { SetActiveEllipse(); }, ELLIPSE_DELAY, "SetActiveEllipse");
}

void LoadingController::SetActiveEllipse() {
  if (engine::GameObject* e = ellipse.get()) e->SetActive(true);
}

void LoadingController::OnPawClicked() {
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_GIVE_ME_FIVE_CLICKED);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_GIVE_ME_FIVE_CLICKED);
  ScreenManagerWork();
}
