#include "game/core/RopeHandler.h"

#include <algorithm>
#include <cctype>

#include "engine/object/game_object.h"
#include "game/common/GameEventsManager.h"

std::string LowerTag(const std::string& tag) {
  std::string s = tag;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void RopeHandler::Awake() {
  availableTagsToWork = {TAG_ROPE, TAG_BOOSTER_ROPE, TAG_CAT_DOT};
  if (auto* box = GetComponent<engine::Collider2D>()) box->stayEvents = false;
}

bool RopeHandler::Counts(const engine::Collider2D& other) const {
  const std::string tag = LowerTag(other.gameObject().tag());
  return std::find(availableTagsToWork.begin(), availableTagsToWork.end(), tag) != availableTagsToWork.end();
}

void RopeHandler::Show(std::size_t sprite) {
  if (background && sprite < backgrounds.size() && backgrounds[sprite]) background->sprite = backgrounds[sprite];
}

void RopeHandler::ShowForContacts() {
  std::erase_if(touching_, [](const engine::Ref<engine::Collider2D>& c) { return !c; });
  if (touching_.empty()) {
    Show(0);
    return;
  }
  const bool booster = std::any_of(touching_.begin(), touching_.end(), [](const engine::Ref<engine::Collider2D>& c) {
    return LowerTag(c->gameObject().tag()) == TAG_BOOSTER_ROPE;
  });
  Show(booster ? 2 : 1);
}

void RopeHandler::OnContact(engine::Collider2D& other) {
  if (!Counts(other)) return;
  if (std::none_of(touching_.begin(), touching_.end(), [&](const auto& c) { return c.get() == &other; }))
    touching_.emplace_back(&other);
  engine::Ref<RopeHandler> self(this);
  GameEventsManager::OnRopeIsInCollision.Raise(&gameObject());
  if (self) ShowForContacts();
}

void RopeHandler::OnTriggerExit2D(engine::Collider2D& other) {
  if (!Counts(other)) return;
  std::erase_if(touching_, [&](const engine::Ref<engine::Collider2D>& c) { return !c || c.get() == &other; });
  ShowForContacts();
  if (touching_.empty()) GameEventsManager::OnRopeIsNotInCollision.Raise(&gameObject());
}
