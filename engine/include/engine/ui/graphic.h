#pragma once
#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {

// Base of drawn UI elements: a colour with alpha, and whether the pointer can hit it.
class Graphic : public Behaviour, public IRaycastTarget {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  bool IsRaycastHit(Vec2 screenPoint) const override {
    return raycastTarget && isActiveAndEnabled() && transform().ContainsWorldPoint(screenPoint);
  }

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("color", &Graphic::color);
    f("raycastTarget", &Graphic::raycastTarget);
  }
};

}  // namespace engine
