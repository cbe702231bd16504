#pragma once
#include "engine/object/component.h"

namespace engine {

// Opacity for a subtree: alphas multiply down the tree.
class CanvasGroup : public Behaviour {
  ENGINE_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("alpha", &CanvasGroup::alpha);
    f("interactable", &CanvasGroup::interactable);
    f("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    f("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
  }
};

// With overrideSorting, the subtree is drawn (and hit) above everything
// without an override, ordered by sortingOrder.
class Canvas : public Behaviour {
  ENGINE_COMPONENT(Canvas)
 public:
  bool overrideSorting = false;
  int sortingOrder = 0;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("overrideSorting", &Canvas::overrideSorting);
    f("sortingOrder", &Canvas::sortingOrder);
  }
};

// Clips the subtree to this object's rectangle (axis-aligned, in screen space).
class RectMask2D : public Behaviour {
  ENGINE_COMPONENT(RectMask2D)
 public:
  template <class Self>
  static void Describe(Fields<Self>&) {}
};

}  // namespace engine
