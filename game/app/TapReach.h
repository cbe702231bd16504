#pragma once
// Whether a tap can reach an object: the topmost object hit at the middle of
// its rectangle is the object itself or one of its children. The back key's
// buttons and the level bot both ask it before they act.
#include "engine/core/math.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"

// The centre of an object's rectangle, in screen pixels.
inline engine::Vec2 CentreOf(const engine::GameObject& object) {
  const auto corners = object.transform().WorldCorners();
  return (corners[0] + corners[2]) * 0.5f;
}

inline bool TapReaches(const engine::GameObject& object) {
  const engine::GameObject* hit = engine::Input::Raycast(object.scene(), CentreOf(object));
  return hit && (hit == &object || hit->IsChildOf(object));
}
