#pragma once
// The cat's own animation on the result screens: once its figure is bound it
// plays the after-win animation in a loop; when the shelter turns out to be
// full (GameEventsManager::OnShelterHasNoSpace) it turns sad. The cat's
// appearance raises OnAnimationsFlowBegin, which starts the flow again.
#include <string>

#include "engine/anim/skeleton_animation.h"
#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/time/routine.h"

class VictoryScreen_CatAnimationController : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_CatAnimationController)
 public:
  std::string catAfterWinAnimationName;
  std::string catSadAnimationName;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnAnimationsFlowBegin();
  void OnShelterHasNoSpace();
  bool bound() const { return skeleton_ != nullptr; }

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catAfterWinAnimationName", &VictoryScreen_CatAnimationController::catAfterWinAnimationName);
    f("catSadAnimationName", &VictoryScreen_CatAnimationController::catSadAnimationName);
    f.Message("OnAnimationsFlowBegin", &VictoryScreen_CatAnimationController::OnAnimationsFlowBegin);
  }

 private:
  void Bind();
  engine::Routine AnimationsFlow();
  engine::Coroutine flow_;
  bool flowStarted_ = false;
  engine::Ref<engine::SkeletonAnimation> skeleton_;
};

// Takes the cat appearance's OnAnimationsFlowBegin on cat objects that have no
// animation controller, so the event always has a receiver.
class VictoryScreen_CatEmptyClassHack : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_CatEmptyClassHack)
 public:
  void OnAnimationsFlowBegin() {}

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnAnimationsFlowBegin", &VictoryScreen_CatEmptyClassHack::OnAnimationsFlowBegin);
  }
};
