#include "game/core/DragNDropHandler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "engine/physics/physics.h"
#include "engine/runtime.h"
#include "game/core/DragNDropTriggers.h"

namespace DragNDropFunctional {

void DragNDropHandler::OnEnable() {
  auto& t = transform();
  if (needToResetWithoutCollision || needToResetWithAlways) {
    objectStartPosition = t.anchoredPosition;
    objectStartRotation = t.localRotation;
    objectStartSizeDelta = t.sizeDelta;
  }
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
    if (p.y >= maxY || p.y <= minY) p.y = current.y;
  }
  transform().SetPosition(p);
  DragNDropTriggers::OnDraggedObject.Raise(&gameObject());
}

void DragNDropHandler::OnDrag(engine::PointerEventData& e) { DragTo(e.position); }

void DragNDropHandler::UpdateContacts() {
  if (engine::Runtime* r = gameObject().scene().runtime()) r->physics().Step();
}

void DragNDropHandler::OnEndDrag(engine::PointerEventData&) {
  engine::GameObject* self = &gameObject();
  engine::Ref<engine::GameObject> alive(self);
  // A drop is judged where the object was let go: the last move may have come
  // in a frame without a fixed step, so the contacts catch up first.
  UpdateContacts();
  if (!alive) return;
  engine::Ref<engine::GameObject> acceptor = rightCollisionObject;
  const bool hasAcceptor = static_cast<bool>(acceptor);
  if ((needToResetWithoutCollision && hasAcceptor) || needToResetWithAlways) {
    auto& t = transform();
    const engine::Vec2 droppedAt = t.position();
    t.anchoredPosition = objectStartPosition;
    t.sizeDelta = objectStartSizeDelta;
    t.localRotation = objectStartRotation;
    // Put back, the object touches nothing of where it was dropped: those
    // contacts end before the drop channels run, so its own drop's check
    // does not count them (a cut that frees the last crossing solves the
    // board on that drop). The accepting object is already taken.
    if (t.position() != droppedAt) UpdateContacts();
    if (!alive) return;
  }
  if (hasAcceptor) DragNDropTriggers::SuccessfulDropOnSceneObject.Raise(self, acceptor.get());
  if (alive) DragNDropTriggers::OnFinishDraggedObject.Raise(self);
}

void DragNDropHandler::OnTriggerEnter2D(engine::Collider2D& other) {
  const std::string& tag = other.gameObject().tag();
  if (std::find(collisionsTagLists.begin(), collisionsTagLists.end(), tag) == collisionsTagLists.end()) return;
  rightCollisionObject = &other.gameObject();
  DragNDropTriggers::OnEnterRightCollisionDraggedObject.Raise(&gameObject());
  DragNDropTriggers::OnEnterRightCollisionAcceptorObject.Raise(&other.gameObject());
}

void DragNDropHandler::OnTriggerExit2D(engine::Collider2D& other) {
  if (rightCollisionObject) {
    DragNDropTriggers::OnExitRightCollisionDraggedObject.Raise(&gameObject());
    DragNDropTriggers::OnExitRightCollisionAcceptorObject.Raise(&other.gameObject());
  }
  rightCollisionObject.Reset();
}

}  // namespace DragNDropFunctional
