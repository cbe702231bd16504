#pragma once
// One rope's contact reporting: while its shortened collision box overlaps
// another rope, a cat dot or the dragged cut booster, the rope is in
// collision (reported when its first such contact begins) and shows its crossing picture, or its cut
// picture while the cut booster is among the shapes it touches. It is reported
// free, with its plain picture, when its last such contact ends — also when a
// contact ends between physics steps (a cut rope hidden at once), so a rope
// that still crosses another is never counted free.
#include <memory>
#include <string>
#include <vector>

#include "engine/object/component.h"
#include "engine/physics/collider.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"

class RopeHandler : public engine::Behaviour {
  ENGINE_COMPONENT(RopeHandler)
 public:
  static inline const std::string TAG_ROPE = "rope";
  static inline const std::string TAG_BOOSTER_ROPE = "boosterrope";
  static inline const std::string TAG_CAT_DOT = "catdot";

  engine::Ref<engine::Image> background;
  // 0 plain, 1 crossing, 2 touched by the cut booster.
  std::vector<std::shared_ptr<engine::Sprite>> backgrounds;
  std::vector<std::string> availableTagsToWork;

  void Awake() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override { OnContact(other); }
  // A lasting contact changes nothing: the rope counts its contacts from
  // enter and exit (every exit of a step comes before its enters), so it is
  // in collision for as long as any counting shape touches it. Its collider
  // hears no stays at all.
  void OnTriggerExit2D(engine::Collider2D& other) override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("background", &RopeHandler::background);
    f("backgrounds", &RopeHandler::backgrounds);
  }

 private:
  void OnContact(engine::Collider2D& other);
  bool Counts(const engine::Collider2D& other) const;
  void Show(std::size_t sprite);
  void ShowForContacts();
  // The counting shapes the rope touches now.
  std::vector<engine::Ref<engine::Collider2D>> touching_;
};

// Tags compare lower-cased.
std::string LowerTag(const std::string& tag);
