#pragma once
// Small helpers the shelter's screens share: their sound effects, buttons
// bound with one listener, objects shown or hidden when they exist, children found by
// name, and the layer switches that leave the shelter.
#include <functional>
#include <string>

#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "game/common/Layers.h"

class UserCoreProgressContainer;

namespace shelter {

// Plays one of the sound effects (CatsConfig::Sound).
void Sound(const std::string& name);
// The button on `target` or below it, or none.
engine::Button* ButtonOn(engine::GameObject* target);
// Replaces the click listeners of the button on `target` by `action`.
void Bind(engine::GameObject* target, std::function<void()> action);
void Show(engine::GameObject* target, bool visible = true);
bool Shown(const engine::GameObject* target);
// The first descendant of `root` with this name (depth first, inactive ones
// too), or none; a path ("A/B") is walked from root.
engine::GameObject* Child(engine::GameObject* root, const std::string& name);
template <class T>
T* ChildComponent(engine::GameObject* root, const std::string& name) {
  engine::GameObject* o = Child(root, name);
  return o ? o->GetComponent<T>() : nullptr;
}
// The text of a Text on the object named `name` under root, when there is one.
void SetText(engine::GameObject* root, const std::string& name, const std::string& text);

// Hides the shelter layer and shows `layer`, both after `delay`; with
// `splash`, the splash covers the switch.
void LeaveShelterFor(Layer layer, float delay, bool splash);

// Whether the shelter's play buttons lead to the map rather than to the
// highest level's round: every level of the active city is done and the next
// city is still closed (its lock is on the map). The city's last level, while
// still to win, is played like any other.
bool HighestLevelBehindLock(const UserCoreProgressContainer& progress);

}  // namespace shelter
