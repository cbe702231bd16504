#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/object/type_info.h"

namespace engine::detail {

// Component types of this area, by name, for scene files.
void RegisterAnimTypes() {
  TypeRegistry::Add<Animator>();
  TypeRegistry::Add<SkeletonAnimation>();
}

}  // namespace engine::detail
