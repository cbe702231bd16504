#include "game/app/PolicyScript.h"

#include "engine/services/services.h"
#include "game/app/ScreenManager.h"
#include "game/app/ScreenManagerEventManager.h"
#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserContainer.h"
#include "game/stats/Events.h"
#include "game/stats/StatisticIncrement.h"

namespace {
void Send(const std::string& group, const std::string& name) { StatisticIncrement::Instance().Increment(group, name, 1); }
}  // namespace

void PolicyScript::OnEnable() {
  Send(Events::GROUP_TUTORIALS, Events::TUTORIALS_POLICY_LOAD);
  Send(Events::GROUP_NEW_USERS, Events::NEW_USERS_POLICY_LOAD);

  // The buttons outlive a hidden screen: each showing replaces what the last
  // one bound, so a press never runs twice.
  engine::Ref<PolicyScript> self(this);
  if (engine::Button* play = PolicyPlayBtn.get()) {
    play->onClick.RemoveAllListeners();
    play->onClick.AddListener([self] {
      if (PolicyScript* s = self.get()) s->OnPlayPressed();
    });
  }
  if (engine::Button* text = PolicyTextBtn.get()) {
    text->onClick.RemoveAllListeners();
    text->onClick.AddListener([self] {
      if (PolicyScript* s = self.get()) s->PolicyTextAction();
    });
  }
}

void PolicyScript::OnPlayPressed() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::STANDARD_BUTTON);
  // Counted on every press, ticked or not: the funnel measures attempts.
  Send(Events::GROUP_TUTORIALS, Events::TUTORIALS_POLICY_ACCEPT);
  Send(Events::GROUP_NEW_USERS, Events::NEW_USERS_POLICY_ACCEPT);
  GameEnterAction();
}

void PolicyScript::GameEnterAction() {
  const engine::Toggle* box = PolicyChecked.get();
  if (!box || !box->isOn()) {
    if (engine::Text* prompt = HiText.get()) prompt->text = PROMPT_TEXT;
    return;
  }
  UserContainer::Instance().SetPolicyAccepted();
  const float delay = ScreenManager::SPLASH_SCREEN_DELAY;
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_POLICY,
                                                        ScreenManagerParamsModel(delay, false));
  ScreenManagerEventManager::TriggerOnScreenLayerUpdate(ScreenManager::LAYER_NAME_CORE_GAME,
                                                        ScreenManagerParamsModel(delay, true));
  ScreenManagerEventManager::TriggerSplashScreenNeeded();
}

void PolicyScript::PolicyTextAction() {
  if (auto& app = engine::Services::Current().app) app->OpenURL(CatsConfig::App::PRIVACY_POLICY_URL());
}
