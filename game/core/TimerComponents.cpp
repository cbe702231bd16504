/*
 * Runs a standalone bar timer as a coroutine and forwards the refill animation's end to the
 * round's timer. Start fills the bar and places the stars before Loop begins, and Loop ends once
 * the bar is empty or gone.
 */
#include "game/core/TimerComponents.h"

#include "game/core/TimerLogicHandler.h"

void CoreGame_TimerAnimationEvent::OnTimerAnimationEnd() {
  if (TimerLogicHandler::Instance) TimerLogicHandler::Instance->OnTimerAnimationEnd();
}

void TimerBehaviourScript::Start() {
  if (fill) fill->SetFillAmount(1);
  if (pauseButton) pauseListener_ = pauseButton->onClick.AddListener([this] { paused = !paused; });
  if (fill && timerCapacity > 0) {
    const engine::RectTransform& bar = fill->transform();
    const engine::Rect r = bar.rect();
    for (std::size_t i = 0; i < stars.size() && i < timeConfig.size(); ++i) {
      if (!stars[i]) continue;
      // The right edge minus the threshold's share of the bar.
      engine::Vec2 target = bar.LocalToWorld().Apply({r.x + r.width - timeConfig[i] / timerCapacity * r.width, 0});
      engine::Vec2 pos = stars[i]->transform().position();
      // Thresholds are elapsed seconds, so they count from the right: with capacity 60 and a bar
      // 200 wide, threshold 15 lies 50 left of the right edge.
      stars[i]->transform().SetPosition({target.x, pos.y});
    }
  }
  StartCoroutine(Loop());
}

void TimerBehaviourScript::OnDestroy() {
  // The listener captures this, so it must not outlive the component.
  if (pauseButton && pauseListener_) pauseButton->onClick.RemoveListener(pauseListener_);
}

engine::Routine TimerBehaviourScript::Loop() {
  while (fill && fill->fillAmount() > 0) {
    if (!paused) {
      elapsed += FREQUENCY;
      fill->SetFillAmount(1 - elapsed / timerCapacity);
    }
    for (std::size_t i = 0; i < stars.size() && i < timeConfig.size(); ++i)
      if (stars[i] && static_cast<float>(timeConfig[i]) < elapsed) stars[i]->sprite = disabled;
    co_await engine::WaitSeconds(FREQUENCY);
  }
}
