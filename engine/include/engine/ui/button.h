#pragma once
#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A click target: runs its listeners on a click while interactable.
class Button : public Behaviour, public IPointerClickHandler {
  ENGINE_COMPONENT(Button)
 public:
  bool interactable = true;
  UIEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;
  // Runs the listeners as a click would (interactable and active only).
  void Press();

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("interactable", &Button::interactable);
  }
};

}  // namespace engine
