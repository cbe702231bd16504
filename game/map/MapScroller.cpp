/*
 * A showing places the content, and Update then carries it from startPos to endPos a little each
 * frame until currTime reaches duration.
 */
#include "game/map/MapScroller.h"

#include "engine/runtime.h"

void MapScroller::Place(engine::Vec2 p) {
  if (engine::GameObject* content = scrollObject.get()) content->transform().anchoredPosition = p;
}

void MapScroller::GlideToEnd() {
  if (engine::GameObject* content = scrollObject.get()) startPos = content->transform().anchoredPosition;
  currTime = 0;
  alreadyScrollerToLevel = false;
  // Lets Update run although needAnimation may be false; OnEnable clears it, so a glide cut off by
  // hiding the map does not go on.
  glideNow_ = true;
}

void MapScroller::OnEnable() {
  currTime = 0;
  glideNow_ = false;
  if (!needAnimation) {
    Place(endPos);
    return;
  }
  Place(startPos);
  alreadyScrollerToLevel = false;
}

void MapScroller::Update() {
  if (alreadyScrollerToLevel) return;
  if (!(currTime < duration) || !(needAnimation || glideNow_)) return;
  currTime += engine::Time::deltaTime();
  if (currTime >= duration) {
    currTime = duration;
    alreadyScrollerToLevel = true;
    glideNow_ = false;
  }
  Place(startPos + (endPos - startPos) * (duration > 0 ? currTime / duration : 1.0f));
}
