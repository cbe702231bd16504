#include "engine/object/type_info.h"

namespace engine::detail {

// Component types of this area, by name, for scene files.
void RegisterAnimTypes() {}

}  // namespace engine::detail
