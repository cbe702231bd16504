#pragma once
// Scene components around the round's timer.
#include <memory>
#include <vector>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

// Relays the end of the timer's refill animation (an animation event) to the timer.
class CoreGame_TimerAnimationEvent : public engine::Behaviour {
  ENGINE_COMPONENT(CoreGame_TimerAnimationEvent)
 public:
  void OnTimerAnimationEnd();
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnTimerAnimationEnd", &CoreGame_TimerAnimationEvent::OnTimerAnimationEnd);
  }
};

// A self-contained timer display: counts elapsed time every 0.01 s, empties
// its bar and greys each star whose threshold (seconds elapsed) has passed.
class TimerBehaviourScript : public engine::Behaviour {
  ENGINE_COMPONENT(TimerBehaviourScript)
 public:
  static constexpr float FREQUENCY = 0.01f;
  std::vector<engine::Ref<engine::Image>> stars;
  std::vector<int> timeConfig;
  engine::Ref<engine::Image> fill;
  engine::Ref<engine::Button> pauseButton;
  std::shared_ptr<engine::Sprite> disabled;
  float timerCapacity = 60;

  bool paused = false;
  float elapsed = 0;

  void Start() override;
  void OnDestroy() override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("stars", &TimerBehaviourScript::stars);
    f("timeConfig", &TimerBehaviourScript::timeConfig);
    f("fill", &TimerBehaviourScript::fill);
    f("pauseButton", &TimerBehaviourScript::pauseButton);
    f("disabled", &TimerBehaviourScript::disabled);
    f("timerCapacity", &TimerBehaviourScript::timerCapacity);
  }

 private:
  engine::Routine Loop();
  int pauseListener_ = 0;
};
