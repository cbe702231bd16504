#pragma once
// The general drag component of cat dots and the cut booster: keeps the object
// inside a margin of the screen, can put it back where it started, asks at the
// drop which object it was dropped on, and reports every step on
// DragNDropTriggers.
#include <functional>
#include <string>
#include <vector>

#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/physics/collider.h"

namespace DragNDropFunctional {

enum class CollidersType { BOX_COLLIDER = 0, CIRCLE_COLLIDER = 1 };

class DragNDropHandler : public engine::Behaviour,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler,
                         public engine::IBeginDragHandler,
                         public engine::IDragHandler,
                         public engine::IEndDragHandler {
  ENGINE_COMPONENT(DragNDropHandler)
 public:
  // Scene values.
  std::vector<std::string> collisionsTagLists;  // tags of the objects that accept it, compared exactly
  bool needToResetWithoutCollision = true;
  bool needToResetWithAlways = true;
  bool isKinematic = true;
  std::vector<float> availablePlacing;  // margins in design units: left, top, right, bottom
  float circleColliderRadius = 50;
  engine::Vec2 boxColliderSize{100, 100};
  engine::Vec2 defaultScreenSize{720, 1280};
  std::vector<float> availableXYMaxPositions{0, 0, 0, 0};  // pixels: min x, max y, max x, min y
  bool isAvailablePlacingReady = false;
  CollidersType colliderType = CollidersType::CIRCLE_COLLIDER;

  // State.
  engine::Ref<engine::Collider2D> usedCollider;
  engine::Vec2 objectStartPosition;
  float objectStartRotation = 0;
  engine::Vec2 objectStartSizeDelta;
  engine::Ref<engine::Rigidbody2D> rigidBodySettings;
  // The object this one lies on where it is let go, asked at the drop (before
  // it is put back); set by the owner of the rules of what it lies on (the
  // round, for the cut booster: the rope the board says the scissors aim at).
  // Unset, or an object whose tag is not in collisionsTagLists: none.
  std::function<engine::GameObject*()> acceptor;
  // Where the object may stand when a drag step (within the bounds) brings it
  // to a point, screen pixels; set by the owner of its place rules (the board,
  // for its cat dots), unset: wherever the step brings it.
  std::function<engine::Vec2(engine::Vec2)> placement;
  // Where the object sat from the finger when it was taken: the drag keeps it
  // there, so a finger never jumps to the centre and hides what it moves.
  engine::Vec2 grabOffset;

  void OnEnable() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnBeginDrag(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  void OnEndDrag(engine::PointerEventData& e) override;

  // The drag steps, callable without a pointer (the bot and tests use them):
  // the object goes to the pointer plus the offset at which it was taken.
  void DragTo(engine::Vec2 pointerPixels);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("collisionsTagLists", &DragNDropHandler::collisionsTagLists);
    f("needToResetWithoutCollision", &DragNDropHandler::needToResetWithoutCollision);
    f("needToResetWithAlways", &DragNDropHandler::needToResetWithAlways);
    f("isKinematic", &DragNDropHandler::isKinematic);
    f("availablePlacing", &DragNDropHandler::availablePlacing);
    f("circleColliderRadius", &DragNDropHandler::circleColliderRadius);
    f("boxColliderSize", &DragNDropHandler::boxColliderSize);
    f("defaultScreenSize", &DragNDropHandler::defaultScreenSize);
    f("availableXYMaxPositions", &DragNDropHandler::availableXYMaxPositions);
    f("colliderType", &DragNDropHandler::colliderType);
  }

 private:
  void ComputeBounds();
  engine::GameObject* AcceptorHere() const;
};

}  // namespace DragNDropFunctional
