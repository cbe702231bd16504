/*
 * Decouples code that reacts to a drag from the component that performs it: listeners subscribe to
 * the static channels, and each Trigger function hands its arguments to the matching channel's
 * Raise. The channels are inline statics, so the whole program shares one set, whichever source
 * files include this header. Nothing is filtered or remembered here, so a listener hears of every
 * object raised and has to tell them apart by the pointer it gets.
 */
#pragma once
// The channel set of the drag component: every step of a drag of any
// draggable object (cat dots and the cut booster) is raised here.
#include "engine/core/channel.h"

namespace engine {
// A forward declaration is enough because only pointers pass through here; a listener that looks
// inside the object needs the full header.
class GameObject;
}

namespace DragNDropFunctional {

class DragNDropTriggers {
 public:
  // All state is static, so an instance would have nothing of its own to hold.
  DragNDropTriggers() = delete;
  using SceneObjectInteraction = engine::Channel<engine::GameObject*>;
  // (dropped object, accepting object)
  using SuccessfulInteractionBetweenObjects = engine::Channel<engine::GameObject*, engine::GameObject*>;

  static inline SuccessfulInteractionBetweenObjects SuccessfulDropOnSceneObject;
  static inline SceneObjectInteraction OnPointerDownObject;
  static inline SceneObjectInteraction OnPointerUpObject;
  static inline SceneObjectInteraction OnBeginDraggedObject;
  static inline SceneObjectInteraction OnDraggedObject;
  static inline SceneObjectInteraction OnFinishDraggedObject;
  static inline SceneObjectInteraction OnEnterRightCollisionDraggedObject;
  static inline SceneObjectInteraction OnExitRightCollisionDraggedObject;
  static inline SceneObjectInteraction OnEnterRightCollisionAcceptorObject;
  static inline SceneObjectInteraction OnExitRightCollisionAcceptorObject;

  // Both parameters have the same type, so swapped arguments would still compile; keep the order
  // the channel's listeners expect.
  static void TriggerSuccessfulDropOnSceneObject(engine::GameObject* dropped, engine::GameObject* acceptor) {
    SuccessfulDropOnSceneObject.Raise(dropped, acceptor);
  }
  static void TriggerOnPointerDownObject(engine::GameObject* o) { OnPointerDownObject.Raise(o); }
  static void TriggerOnPointerUpObject(engine::GameObject* o) { OnPointerUpObject.Raise(o); }
  static void TriggerOnBeginDraggedObject(engine::GameObject* o) { OnBeginDraggedObject.Raise(o); }
  static void TriggerOnDraggedObject(engine::GameObject* o) { OnDraggedObject.Raise(o); }
  static void TriggerOnFinishDraggedObject(engine::GameObject* o) { OnFinishDraggedObject.Raise(o); }
  static void TriggerOnEnterRightCollisionDraggedObject(engine::GameObject* o) { OnEnterRightCollisionDraggedObject.Raise(o); }
  static void TriggerOnExitRightCollisionDraggedObject(engine::GameObject* o) { OnExitRightCollisionDraggedObject.Raise(o); }
  static void TriggerOnEnterRightCollisionAcceptorObject(engine::GameObject* o) { OnEnterRightCollisionAcceptorObject.Raise(o); }
  static void TriggerOnExitRightCollisionAcceptorObject(engine::GameObject* o) { OnExitRightCollisionAcceptorObject.Raise(o); }
};

}  // namespace DragNDropFunctional
