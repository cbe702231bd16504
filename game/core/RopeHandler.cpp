#include "game/core/RopeHandler.h"

#include <algorithm>
#include <cctype>

#include "engine/object/game_object.h"
#include "game/app/GameEventsManager.h"

std::string LowerTag(const std::string& tag) {
  std::string s = tag;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void RopeHandler::Awake() { availableTagsToWork = {TAG_ROPE, TAG_BOOSTER_ROPE, TAG_CAT_DOT}; }

bool RopeHandler::Counts(const engine::Collider2D& other) const {
  const std::string tag = LowerTag(other.gameObject().tag());
  return std::find(availableTagsToWork.begin(), availableTagsToWork.end(), tag) != availableTagsToWork.end();
}

void RopeHandler::Show(std::size_t sprite) {
  if (background && sprite < backgrounds.size() && backgrounds[sprite]) background->sprite = backgrounds[sprite];
}

void RopeHandler::OnContact(engine::Collider2D& other) {
  if (!Counts(other)) return;
  engine::Ref<engine::Collider2D> keep(&other);
  GameEventsManager::TriggerOnRopeIsInCollision(&gameObject());
  if (!keep) return;
  Show(LowerTag(other.gameObject().tag()) == TAG_BOOSTER_ROPE ? 2 : 1);
}

void RopeHandler::OnTriggerExit2D(engine::Collider2D& other) {
  if (!Counts(other)) return;
  GameEventsManager::TriggerOnRopeIsNotInCollision(&gameObject());
  Show(0);
}
