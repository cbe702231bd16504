#pragma once
// The language switch: a button that shows the game in the next language (the
// player's choice, remembered in their settings file). Its label is the
// table's own name of the language shown ("settings.language_name").
#include "engine/object/component.h"

class LanguageSwitch : public engine::Behaviour {
  ENGINE_COMPONENT(LanguageSwitch)
 public:
  void OnEnable() override;
  void Press();

  template <class Self>
  static void Describe(engine::Fields<Self>&) {}
};
