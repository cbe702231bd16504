/*
 * Turns a press of its object's button into a sound and a switch to the next language.
 */
#include "game/i18n/LanguageSwitch.h"

#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/ui/button.h"
#include "engine/object/ref.h"
#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/i18n/GameLanguage.h"

void LanguageSwitch::OnEnable() {
  // One handler however often the screen is shown.
  auto* button = gameObject().GetComponent<engine::Button>();
  if (!button) return;
  button->onClick.RemoveAllListeners();
  // The listener holds a Ref and tests it at the press, so a press after this component is gone
  // does nothing.
  engine::Ref<LanguageSwitch> self(this);
  button->onClick.AddListener([self] {
    if (LanguageSwitch* s = self.get()) s->Press();
  });
}

void LanguageSwitch::Press() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::PAPER_BUTTON);
  GameLanguage::Choose(gameObject().scene(), GameLanguage::Next());
}
