#pragma once
// The map picture's scroll animation. On each showing of the map the content
// is put at endPos at once, or, with needAnimation (the player's first run of
// the game), at startPos from where it glides linearly to endPos in `duration`.
// MapScreen sets the three values (setPos) before this behaviour's showing
// step runs; set at any other time they take effect at the next showing.
#include "engine/core/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"

class MapScroller : public engine::Behaviour {
  ENGINE_COMPONENT(MapScroller)
 public:
  engine::Ref<engine::GameObject> scrollObject;  // the content it moves (by anchored position)
  engine::Vec2 startPos;
  engine::Vec2 endPos;
  bool needAnimation = true;
  float duration = 1.2f;
  float currTime = 0;
  bool alreadyScrollerToLevel = false;

  void setPos(engine::Vec2 start, engine::Vec2 end, bool needAnimationSet) {
    startPos = start;
    endPos = end;
    needAnimation = needAnimationSet;
  }

  // Glides from where the content is now to endPos, over `duration`, at once
  // (the play button at the end of a city whose successor is still closed).
  void GlideToEnd();

  void OnEnable() override;
  void Update() override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("scrollObject", &MapScroller::scrollObject);
    f("needAnimation", &MapScroller::needAnimation);
    f("duration", &MapScroller::duration);
  }

 private:
  void Place(engine::Vec2 p);
  bool glideNow_ = false;
};
