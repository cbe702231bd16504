/*
 * Flips an on/off state on a click, shows or hides a graphic to match, and can notify listeners.
 * Only the click checks whether interaction is allowed.
 */
#include "engine/ui/toggle.h"

#include "engine/ui/canvas.h"

namespace engine {

namespace {
bool GroupsAllowInteraction(const GameObject& o) {
  for (const GameObject* p = &o; p; p = p->parent())
    if (auto* g = p->GetComponent<CanvasGroup>(); g && !g->interactable) return false;
  return true;
}
}  // namespace

void Toggle::OnEnable() { UpdateGraphic(); }

void Toggle::OnPointerClick(PointerEventData&) {
  if (!interactable || !isActiveAndEnabled() || !GroupsAllowInteraction(gameObject())) return;
  SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
  // Setting the same value again does not notify.
  if (on == isOn_) return;
  isOn_ = on;
  UpdateGraphic();
  if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::UpdateGraphic() {
  if (GameObject* g = graphic.get()) g->SetActive(isOn_);
}

}  // namespace engine
