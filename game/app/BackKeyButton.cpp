/*
 * Keeps the enabled instances in one shared list and, when Escape or Back goes down, presses the
 * button of a single reachable one.
 */
#include "game/app/BackKeyButton.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/render/draw_list.h"
#include "engine/runtime.h"
#include "engine/ui/button.h"
#include "game/app/TapReach.h"

void BackKeyButton::OnEnable() { shown_.push_back(this); }

// The list holds plain pointers, so an instance must leave it when disabled.
void BackKeyButton::OnDisable() { std::erase(shown_, this); }

bool BackKeyButton::Reachable() const {
  const auto* button = GetComponent<engine::Button>();
  return button && button->isActiveAndEnabled() && button->interactable && TapReaches(gameObject());
}

BackKeyButton* BackKeyButton::Answering() {
  std::vector<BackKeyButton*> reachable;
  for (BackKeyButton* b : shown_)
    if (b->Reachable()) reachable.push_back(b);
  if (reachable.size() <= 1) return reachable.empty() ? nullptr : reachable.front();
  // Several at once: the one drawn last is on top.
  std::vector<engine::DrawItem> order;
  engine::BuildDrawList(reachable.front()->gameObject().scene(), order);
  BackKeyButton* top = nullptr;
  // Later items overwrite earlier ones, leaving the last drawn. If none was drawn, the most
  // recently enabled one answers.
  for (const engine::DrawItem& item : order)
    for (BackKeyButton* b : reachable)
      if (item.object == &b->gameObject()) top = b;
  return top ? top : reachable.back();
}

bool BackKeyButton::PressAnswering() {
  BackKeyButton* answering = Answering();
  if (!answering) return false;
  // The button exists because Reachable required it. The search is over by now, so a handler may
  // change the list.
  answering->GetComponent<engine::Button>()->Press();
  return true;
}

void BackKeyButton::Update() {
  const engine::Input& input = engine::Input::Get();
  if (!input.GetKeyDown(engine::Key::Escape) && !input.GetKeyDown(engine::Key::Back)) return;
  // One press, one answer: the first of these behaviours to run this frame decides for all.
  const std::uint64_t frame = engine::Time::frameCount();
  // Without this, a press that closes a popup could let another instance press the button beneath
  // it in the same frame.
  if (handledFrame_ == frame) return;
  handledFrame_ = frame;
  PressAnswering();
}
