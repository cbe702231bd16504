#pragma once
// The map's level markers as a player sees them, for the map tests.
#include <cstddef>
#include <string>

#include "engine/object/game_object.h"
#include "engine/ui/image.h"
#include "game/map/MapScreen.h"

namespace map_markers {

inline engine::GameObject* Marker(MapScreen* map, int index) {
  return map->CatWrapper->GetChild(static_cast<std::size_t>(index));
}

// The marker's style by its picture, its size and its arrow: "closed",
// "tutor", "done", "current", "not done", or "?" for anything else.
inline std::string Style(MapScreen* map, engine::GameObject* m) {
  using engine::Vec2;
  auto* picture = m->Find("CatBg")->GetComponent<engine::Image>();
  if (picture->sprite == map->catLocked) return "closed";
  if (picture->sprite == map->catTutor) return "tutor";
  if (picture->sprite == map->catDone) return "done";
  if (picture->sprite != map->catCurrent) return "?";
  // The current level and a level won without its cat share the picture, not its size or the arrow.
  if (m->Find("CatCurrentArrow")->activeSelf() && m->Find("CatBg")->transform().sizeDelta == Vec2{171, 220}) return "current";
  if (!m->Find("CatCurrentArrow")->activeSelf() && m->Find("CatBg")->transform().sizeDelta == Vec2{190, 224})
    return "not done";
  return "?";
}

}  // namespace map_markers
