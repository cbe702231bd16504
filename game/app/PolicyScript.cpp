#include "game/app/PolicyScript.h"

#include "engine/services/services.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/Events.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserContainer.h"

void PolicyScript::OnEnable() {
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_POLICY_LOAD);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_POLICY_LOAD);

  // The buttons outlive a hidden screen: each showing replaces what the last
  // one bound, so a press never runs twice.
  BindOnly(PolicyPlayBtn.get(), this, &PolicyScript::OnPlayPressed);
  BindOnly(PolicyTextBtn.get(), this, &PolicyScript::PolicyTextAction);
}

void PolicyScript::OnPlayPressed() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::STANDARD_BUTTON);
  // Counted on every press, ticked or not: the funnel measures attempts.
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_POLICY_ACCEPT);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_POLICY_ACCEPT);
  GameEnterAction();
}

void PolicyScript::GameEnterAction() {
  const engine::Toggle* box = PolicyChecked.get();
  if (!box || !box->isOn()) {
    if (engine::Text* prompt = HiText.get()) prompt->SetKey(PROMPT_TEXT);
    return;
  }
  player().user.SetPolicyAccepted();
  SwitchLayersUnderSplash(Layer::Policy, Layer::CoreGame);
}

void PolicyScript::PolicyTextAction() {
  if (auto& app = engine::Services::Current().app) app->OpenURL(CatsConfig::App::PRIVACY_POLICY_URL());
}
