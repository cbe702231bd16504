#pragma once
// A 100×100 image centred at design (x, y): on the default 720×1280 screen
// design units are pixels, so (x, y) is also where a pointer hits it.
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/ui/image.h"

namespace test {

inline engine::GameObject& Box(engine::HeadlessRunner& r, const char* name, engine::Vec2 at,
                               engine::GameObject* parent = nullptr) {
  engine::GameObject& o = r.scene().CreateObject(name, parent);
  o.transform().anchorMin = o.transform().anchorMax = {0, 0};
  o.transform().anchoredPosition = at;
  o.AddComponent<engine::Image>();
  return o;
}

}  // namespace test
