#pragma once
// The platform's back key (Esc on the desktop; the phone's back key arrives as
// the same key) does what the screen's own back or pause button does. A scene
// puts this behaviour on that button. On a key press the one button that
// answers is the topmost of those a tap could reach now (active, interactable,
// and the topmost hit at its centre is the button or a child of it): an open
// popup covers the button of the screen under it, and the splash covers all.
// With no such button on screen the key does nothing.
#include <cstdint>
#include <vector>

#include "engine/object/component.h"

class BackKeyButton : public engine::Behaviour {
  ENGINE_COMPONENT(BackKeyButton)
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The button the back key would press now, or null.
  static BackKeyButton* Answering();
  // Presses the answering button, if any; true when one was pressed.
  static bool PressAnswering();

  template <class Self>
  static void Describe(engine::Fields<Self>&) {}

 private:
  bool Reachable() const;
  static inline std::vector<BackKeyButton*> shown_;
  static inline std::uint64_t handledFrame_ = 0;
};
