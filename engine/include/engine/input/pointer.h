#pragma once
// Pointer events and the handler interfaces behaviours implement to get them.
// Events go to the topmost raycast target under the pointer and then to the
// nearest object up its parent chain whose behaviour handles that event.
#include "engine/core/math.h"
#include "engine/object/ref.h"

namespace engine {

class GameObject;

enum class PointerKind { Touch, Mouse };

struct PointerEventData {
  int pointerId = 0;
  PointerKind kind = PointerKind::Touch;
  Vec2 position;       // screen pixels, y up
  Vec2 pressPosition;  // where it went down
  Vec2 delta;          // since the previous event
  Vec2 scrollDelta;
  Ref<GameObject> hit;           // topmost raycast target now
  Ref<GameObject> pointerPress;  // receiver of down / up / click
  Ref<GameObject> pointerDrag;   // receiver of the drag events
  bool dragging = false;
  bool eligibleForClick = false;
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
// Sent on pointer down to the drag receiver, before any drag starts.
struct IInitializePotentialDragHandler {
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IScrollHandler {
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& e) = 0;
};

// Something the pointer can hit: UI graphics and colliders.
struct IRaycastTarget {
  virtual ~IRaycastTarget() = default;
  virtual bool IsRaycastHit(Vec2 screenPoint) const = 0;
};

}  // namespace engine
