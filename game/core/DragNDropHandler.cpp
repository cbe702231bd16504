/*
 * Carries an object through a drag, from grab to drop. OnEnable records the starting pose and adds
 * the body and collider the object lacks; OnBeginDrag fixes the grab offset and the bounds; DragTo
 * moves the object; OnEndDrag finds the acceptor, may restore the pose and reports the drop.
 * Listeners run in the middle of these steps and may destroy the object, so references are checked
 * again after a raise.
 */
#include "game/core/DragNDropHandler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "game/core/DragNDropTriggers.h"

namespace DragNDropFunctional {

void DragNDropHandler::OnEnable() {
  auto& t = transform();
  // The pose to return to is the one at enabling, not the one at the start of the latest drag.
  if (needToResetWithoutCollision || needToResetWithAlways) {
    objectStartPosition = t.anchoredPosition;
    objectStartRotation = t.localRotation;
    objectStartSizeDelta = t.sizeDelta;
  }
  // A body already on the object keeps its own settings, and rigidBodySettings is filled only for
  // one added here.
  if (!GetComponent<engine::Rigidbody2D>()) {
    auto* body = gameObject().AddComponent<engine::Rigidbody2D>();
    body->isKinematic = isKinematic;
    body->gravityScale = 0;
    rigidBodySettings = body;
  }
  switch (colliderType) {
    case CollidersType::BOX_COLLIDER:
      if (!GetComponent<engine::BoxCollider2D>()) {
        auto* box = gameObject().AddComponent<engine::BoxCollider2D>();
        box->size = boxColliderSize;
        box->stayEvents = false;  // the drag keeps its record from enter and exit
        usedCollider = box;
      }
      break;
    case CollidersType::CIRCLE_COLLIDER:
      if (!GetComponent<engine::CircleCollider2D>()) {
        auto* circle = gameObject().AddComponent<engine::CircleCollider2D>();
        circle->radius = circleColliderRadius;
        circle->stayEvents = false;
        usedCollider = circle;
      }
      break;
    default: throw std::invalid_argument("Unknown collider Type " + std::to_string(static_cast<int>(colliderType)));
  }
}

void DragNDropHandler::OnPointerDown(engine::PointerEventData&) {
  DragNDropTriggers::OnPointerDownObject.Raise(&gameObject());
}

void DragNDropHandler::OnPointerUp(engine::PointerEventData&) {
  DragNDropTriggers::OnPointerUpObject.Raise(&gameObject());
}

// Turns the design margins into pixel limits for the object's centre, once. On a 1080 × 1920
// screen with a 720 × 1280 design, margins of 20 become 30 pixels; a 100 × 100 object then gets
// min x 80, max y 1840, max x 1000 and min y 80. Unless there are exactly four margins, the drag
// stays unbounded.
void DragNDropHandler::ComputeBounds() {
  if (isAvailablePlacingReady || availablePlacing.size() != 4) return;
  const float W = engine::Screen::width(), H = engine::Screen::height();
  const engine::Vec2 size = transform().rect().size();
  const float w = size.x, h = size.y, Dx = defaultScreenSize.x, Dy = defaultScreenSize.y;
  const float left = availablePlacing[0], top = availablePlacing[1], right = availablePlacing[2],
              bottom = availablePlacing[3];
  availableXYMaxPositions.assign(4, 0);
  availableXYMaxPositions[0] = w / 2 + left * W / Dx;
  availableXYMaxPositions[1] = H - h / 2 - top * H / Dy;
  availableXYMaxPositions[2] = W - w / 2 - right * W / Dx;
  availableXYMaxPositions[3] = h / 2 + bottom * H / Dy;
  isAvailablePlacingReady = true;
}

void DragNDropHandler::OnBeginDrag(engine::PointerEventData& e) {
  // Measured from the press point, not the current pointer, so the distance moved before the drag
  // began is not lost. An object at 200 pressed at 190 has an offset of 10, and a pointer at 250
  // puts it at 260.
  grabOffset = transform().position() - e.pressPosition;
  engine::Ref<engine::GameObject> self(&gameObject());
  DragNDropTriggers::OnBeginDraggedObject.Raise(&gameObject());
  if (self) ComputeBounds();
}

void DragNDropHandler::DragTo(engine::Vec2 pointer) {
  engine::Vec2 p = pointer + grabOffset;
  if (isAvailablePlacingReady && availableXYMaxPositions.size() == 4) {
    const engine::Vec2 current = transform().position();
    const float minX = availableXYMaxPositions[0], maxY = availableXYMaxPositions[1], maxX = availableXYMaxPositions[2],
                minY = availableXYMaxPositions[3];
    // Out of bounds on an axis: the object stays where it is on that axis.
    if (p.x >= maxX || p.x <= minX) p.x = current.x;
    // Each axis is judged alone, so an object held at one edge still slides along it; a point
    // exactly on a limit is refused.
    if (p.y >= maxY || p.y <= minY) p.y = current.y;
  }
  // The placement rule has the last word: its answer is not checked against the bounds again.
  if (placement) p = placement(p);
  transform().SetPosition(p);
  DragNDropTriggers::OnDraggedObject.Raise(&gameObject());
}

void DragNDropHandler::OnDrag(engine::PointerEventData& e) { DragTo(e.position); }

engine::GameObject* DragNDropHandler::AcceptorHere() const {
  engine::GameObject* under = acceptor ? acceptor() : nullptr;
  if (!under) return nullptr;
  const std::string& tag = under->tag();
  return std::find(collisionsTagLists.begin(), collisionsTagLists.end(), tag) == collisionsTagLists.end() ? nullptr
                                                                                                          : under;
}

void DragNDropHandler::OnEndDrag(engine::PointerEventData&) {
  engine::GameObject* self = &gameObject();
  engine::Ref<engine::GameObject> alive(self);
  // Judged where the object was let go, before it is put back.
  engine::Ref<engine::GameObject> accepting(AcceptorHere());
  const bool hasAcceptor = static_cast<bool>(accepting);
  if ((needToResetWithoutCollision && hasAcceptor) || needToResetWithAlways) {
    auto& t = transform();
    t.anchoredPosition = objectStartPosition;
    t.sizeDelta = objectStartSizeDelta;
    t.localRotation = objectStartRotation;
  }
  // The drop is reported before the finish, and a drop listener that destroys the object thereby
  // cancels the finish report.
  if (hasAcceptor && accepting) DragNDropTriggers::SuccessfulDropOnSceneObject.Raise(self, accepting.get());
  if (alive) DragNDropTriggers::OnFinishDraggedObject.Raise(self);
}

}  // namespace DragNDropFunctional
