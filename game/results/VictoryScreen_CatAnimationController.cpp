/*
 * Loops the cat's after-win animation once its skeleton has a figure, and switches the same track
 * to the sad loop when the shelter reports no space.
 */
#include "game/results/VictoryScreen_CatAnimationController.h"

#include "engine/object/game_object.h"
#include "game/common/GameEventsManager.h"

namespace {
constexpr float kBindRetry = 0.25f;
}

void VictoryScreen_CatAnimationController::Awake() { Bind(); }

void VictoryScreen_CatAnimationController::OnEnable() {
  GameEventsManager::OnShelterHasNoSpace.Subscribe(this, &VictoryScreen_CatAnimationController::OnShelterHasNoSpace);
  // The flow starts with the cat's first showing (routines run only on a shown object).
  if (!flowStarted_) {
    flowStarted_ = true;
    flow_ = StartCoroutine(AnimationsFlow());
  }
}

void VictoryScreen_CatAnimationController::OnDisable() {
  GameEventsManager::OnShelterHasNoSpace.Unsubscribe(this, &VictoryScreen_CatAnimationController::OnShelterHasNoSpace);
  StopCoroutine(flow_);
}

void VictoryScreen_CatAnimationController::Bind() {
  auto* skeleton = GetComponent<engine::SkeletonAnimation>();
  // Without a figure skeleton_ stays as it was, so the flow can try again.
  if (skeleton && skeleton->figure) skeleton_ = skeleton;
}

engine::Routine VictoryScreen_CatAnimationController::AnimationsFlow() {
  while (!bound()) {
    Bind();
    // The wait follows a successful Bind too, so a cat bound here starts moving 0.25 s later.
    co_await engine::WaitSeconds(kBindRetry);
  }
  skeleton_->SetAnimation(0, catAfterWinAnimationName, true);
}

void VictoryScreen_CatAnimationController::OnAnimationsFlowBegin() {
  // A flow still waiting to bind would otherwise run beside the new one and set track 0 again.
  StopCoroutine(flow_);
  flow_ = StartCoroutine(AnimationsFlow());
}

void VictoryScreen_CatAnimationController::OnShelterHasNoSpace() {
  if (skeleton_) skeleton_->SetAnimation(0, catSadAnimationName, true);
}
