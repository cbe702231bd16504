#pragma once
// The privacy-policy screen (layer Layer::Policy), shown after loading
// until the player has accepted the policy once. The play button goes on to
// the first round only with the check box ticked; the text button opens the
// policy page in the device's browser.
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/data/Session.h"

class PolicyScript : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(PolicyScript)
 public:
  static inline const char* const PROMPT_TEXT = "policy.prompt";  // a string table key

  // Scene content.
  engine::Ref<engine::Toggle> PolicyChecked;
  engine::Ref<engine::Button> PolicyPlayBtn;
  engine::Ref<engine::Button> PolicyTextBtn;
  engine::Ref<engine::Text> HiText;

  // Each showing sends the screen's events and binds both buttons afresh.
  void OnEnable() override;

  // Accepts and continues to the first round when the box is ticked, else
  // prompts and stays.
  void GameEnterAction();
  void PolicyTextAction();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("PolicyChecked", &PolicyScript::PolicyChecked);
    f("PolicyPlayBtn", &PolicyScript::PolicyPlayBtn);
    f("PolicyTextBtn", &PolicyScript::PolicyTextBtn);
    f("HiText", &PolicyScript::HiText);
    f.Message("GameEnterAction", &PolicyScript::GameEnterAction);
    f.Message("PolicyTextAction", &PolicyScript::PolicyTextAction);
  }

 private:
  void OnPlayPressed();
};
