#pragma once
// The splash: a full-screen animated cover raised over screen switches that
// the player should not see. ScreenManager only makes it visible; the splash
// plays its animation once on every showing and hides itself when it ends.
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"

// For a splash driven by a skeletal figure on the same object.
class SplashScreenController : public engine::Behaviour {
  ENGINE_COMPONENT(SplashScreenController)
 public:
  // The figure's animation played on each showing, once, on track 0.
  std::string animationName;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("animationName", &SplashScreenController::animationName);
  }

 private:
  void OnAnimationComplete(engine::TrackEntry& entry);
  engine::Ref<engine::SkeletonAnimation> skeleton_;
};

// For a splash driven by an animator: an event at the end of its animation
// calls OnAnimationEnd, which hides the object this sits on.
class SplashScreenAnimationEvents : public engine::Behaviour {
  ENGINE_COMPONENT(SplashScreenAnimationEvents)
 public:
  void OnAnimationEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnAnimationEnd", &SplashScreenAnimationEvents::OnAnimationEnd);
  }
};
