#pragma once
// A check box: a click flips isOn while interactable (and no CanvasGroup above
// forbids interaction); the graphic (the tick) is shown exactly while it is on.
#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Toggle : public Behaviour, public IPointerClickHandler {
  ENGINE_COMPONENT(Toggle)
 public:
  bool interactable = true;
  Ref<GameObject> graphic;
  // Raised with the new state whenever it changes (not by SetIsOnWithoutNotify).
  UIEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on) { Set(on, true); }
  void SetIsOnWithoutNotify(bool on) { Set(on, false); }

  void OnEnable() override;
  void Start() override { UpdateGraphic(); }  // also for code that sets the graphic after adding
  void OnPointerClick(PointerEventData& e) override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("interactable", &Toggle::interactable);
    f("graphic", &Toggle::graphic);
    f("isOn", &Toggle::isOn_);
  }

 private:
  void Set(bool on, bool notify);
  void UpdateGraphic();
  bool isOn_ = false;
};

}  // namespace engine
