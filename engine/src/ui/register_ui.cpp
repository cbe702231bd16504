#include "engine/object/type_info.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine::detail {

// Component types of this area, by name, for scene files.
void RegisterWidgetTypes() {
  TypeRegistry::Add<Slider>();
  TypeRegistry::Add<ScrollRect>();
  TypeRegistry::Add<Toggle>();
  TypeRegistry::Add<InputField>();
  TypeRegistry::Add<HorizontalLayoutGroup>();
  TypeRegistry::Add<VerticalLayoutGroup>();
  TypeRegistry::Add<GridLayoutGroup>();
  TypeRegistry::Add<ContentSizeFitter>();
}

}  // namespace engine::detail
