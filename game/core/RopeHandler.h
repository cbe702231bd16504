#pragma once
// One rope's picture: plain, crossing, or cut while the scissors touch it.
// The board decides which (from its core, at every move and drop) and tells
// the rope; the rope keeps no account of what it touches.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"
#include "game/core/BoardState.h"

class RopeHandler : public engine::Behaviour {
  ENGINE_COMPONENT(RopeHandler)
 public:
  static inline const std::string TAG_ROPE = "rope";
  static inline const std::string TAG_BOOSTER_ROPE = "boosterrope";
  static inline const std::string TAG_CAT_DOT = "catdot";

  engine::Ref<engine::Image> background;
  // Indexed by RopeLook: 0 plain, 1 crossing, 2 touched by the cut booster.
  std::vector<std::shared_ptr<engine::Sprite>> backgrounds;

  void Awake() override;
  void Show(RopeLook look);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("background", &RopeHandler::background);
    f("backgrounds", &RopeHandler::backgrounds);
  }
};

// Tags compare lower-cased.
std::string LowerTag(const std::string& tag);
