/*
 * Lets the shelter's screens work on scene objects that may be absent: lookups give null, and
 * showing or writing to a missing object does nothing.
 */
#include "game/shelter/ShelterUi.h"

#include "engine/ui/text.h"
#include "game/audio/AudioManager.h"
#include "game/common/ButtonBinding.h"
#include "game/common/ScreenSwitch.h"
#include "game/data/UserCoreProgressContainer.h"

namespace shelter {

void Sound(const std::string& name) { AudioManager::Instance().PlaySFX(name); }

// A button on the target itself wins over one further down.
engine::Button* ButtonOn(engine::GameObject* target) {
  if (!target) return nullptr;
  if (auto* b = target->GetComponent<engine::Button>()) return b;
  return target->GetComponentInChildren<engine::Button>(true);
}

void Bind(engine::GameObject* target, std::function<void()> action) { BindOnly(ButtonOn(target), std::move(action)); }

void Show(engine::GameObject* target, bool visible) {
  if (target && target->activeSelf() != visible) target->SetActive(visible);
}

bool Shown(const engine::GameObject* target) { return target && target->activeSelf(); }

engine::GameObject* Child(engine::GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (name.find('/') != std::string::npos) return root->Find(name);
  // Direct children are compared before any branch is searched, so a match right under root wins
  // over a deeper one in an earlier branch.
  for (std::size_t i = 0; i < root->childCount(); ++i) {
    engine::GameObject* c = root->GetChild(i);
    if (c->name() == name) return c;
  }
  for (std::size_t i = 0; i < root->childCount(); ++i)
    if (engine::GameObject* found = Child(root->GetChild(i), name)) return found;
  return nullptr;
}

void SetText(engine::GameObject* root, const std::string& name, const std::string& text) {
  if (auto* t = ChildComponent<engine::Text>(root, name)) t->text = text;
}

void LeaveShelterFor(Layer layer, float delay, bool splash) {
  SwitchLayers(Layer::Shelter, delay, layer, delay, splash);
}

bool HighestLevelBehindLock(const UserCoreProgressContainer& progress) {
  // With city 1 active and the highest level in city 2 this is false, so the result rests on the
  // other two tests; a highest level still in city 1 makes the whole result false.
  const bool levelLeftHere = progress.GetCityIdByLevelId(progress.GetMaxLevel()) == progress.GetActiveCityId();
  return progress.IsCityLastLevel() && !progress.IsCityOpened() && !levelLeftHere;
}

}  // namespace shelter
