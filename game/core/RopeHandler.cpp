#include "game/core/RopeHandler.h"

#include <algorithm>
#include <cctype>

#include "engine/object/game_object.h"
#include "engine/physics/collider.h"

std::string LowerTag(const std::string& tag) {
  std::string s = tag;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

void RopeHandler::Awake() {
  // The collision box only describes the rope's shape; nothing listens to its
  // contacts, so a lasting one costs nothing per step.
  if (auto* box = GetComponent<engine::Collider2D>()) box->stayEvents = false;
}

void RopeHandler::Show(RopeLook look) {
  const auto sprite = static_cast<std::size_t>(look);
  if (background && sprite < backgrounds.size() && backgrounds[sprite]) background->sprite = backgrounds[sprite];
}
