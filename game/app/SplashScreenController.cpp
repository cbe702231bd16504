/*
 * Runs the splash as a cycle driven by activation: Awake hooks the skeleton's completion event,
 * OnEnable starts the animation, and completion deactivates the object, so the next activation
 * plays it again.
 */
#include "game/app/SplashScreenController.h"

#include "engine/core/log.h"
#include "engine/object/game_object.h"

void SplashScreenController::Awake() {
  skeleton_ = GetComponent<engine::SkeletonAnimation>();
  if (!skeleton_) {
    engine::Log::Warning("SplashScreenController on \"" + gameObject().Path() + "\": no SkeletonAnimation to drive");
    return;
  }
  skeleton_->onComplete.Subscribe(this, &SplashScreenController::OnAnimationComplete);
}

void SplashScreenController::OnEnable() {
  if (engine::SkeletonAnimation* s = skeleton_.get()) s->SetAnimation(0, animationName, false);
}

// The skeleton may already be gone at teardown; if not, the handler must come off it, since it
// points at this object.
void SplashScreenController::OnDestroy() {
  if (engine::SkeletonAnimation* s = skeleton_.get())
    s->onComplete.Unsubscribe(this, &SplashScreenController::OnAnimationComplete);
  skeleton_.Reset();
}

void SplashScreenController::OnAnimationComplete(engine::TrackEntry& /*entry*/) { gameObject().SetActive(false); }

void SplashScreenAnimationEvents::OnAnimationEnd() { gameObject().SetActive(false); }
