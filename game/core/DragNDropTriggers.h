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
};

}  // namespace DragNDropFunctional
