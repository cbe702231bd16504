/*
 * Runs opacity fades as coroutines: FadeIn and FadeOut read the group's present opacity and hand
 * it to FadeCanvasGroup, which works out each value from the time elapsed since its start. The
 * shared instance stays with its holder until that one is destroyed.
 */
#include "game/common/UIFader.h"

#include <algorithm>

#include "engine/runtime.h"

void UIFader::Start() {
  if (!instance_) instance_ = this;
}

void UIFader::OnDestroy() {
  // A fader that never became the instance must not clear it.
  if (instance_.raw() == this) instance_.Reset();
}

engine::Coroutine UIFader::FadeIn(engine::Ref<engine::CanvasGroup> group, Callback callback) {
  const float start = group ? group->alpha : 0.0f;
  return StartCoroutine(FadeCanvasGroup(group, start, 1, FADE_TIME, std::move(callback)));
}

engine::Coroutine UIFader::FadeOut(engine::Ref<engine::CanvasGroup> group, Callback callback) {
  const float start = group ? group->alpha : 0.0f;
  return StartCoroutine(FadeCanvasGroup(group, start, 0, FADE_TIME, std::move(callback)));
}

engine::Routine UIFader::FadeCanvasGroup(engine::Ref<engine::CanvasGroup> group, float start, float end, float lerpTime,
                                         Callback callback) {
  if (!group) {
    co_await engine::NextFrame{};
    co_return;
  }
  const double startTime = engine::Time::time();
  for (;;) {
    const double elapsed = engine::Time::time() - startTime;
    // A lerpTime of 0 or less finishes on the first pass and avoids the division; with 0.5, 0.125
    // s elapsed gives 0.25.
    const float t = lerpTime > 0 ? std::clamp(static_cast<float>(elapsed / lerpTime), 0.0f, 1.0f) : 1.0f;
    if (engine::CanvasGroup* g = group.get()) {
      // The last value is the end value itself, not a sum that may round off it.
      g->alpha = t >= 1 ? end : start + (end - start) * t;
      if (t >= 1) {
        if (callback) callback();
        co_return;
      }
    }
    co_await engine::EndOfFrame{};
  }
}
