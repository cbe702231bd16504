#pragma once
// Fades the opacity of a UI group. One fader sits in the scene; Instance() is
// the first one that started (later ones do not replace it).
//
// A fade sets its first value (the start value) at once, then one value per
// frame at the end of the frame, following game time linearly, and ends on
// exactly the end value, calling back once. A group missing at the start ends
// the fade after one frame without a call back; a group destroyed mid-fade is
// looked for again every frame and the call back never comes.
#include <functional>

#include "engine/object/component.h"
#include "engine/object/ref.h"
#include "engine/ui/canvas.h"

class UIFader : public engine::Behaviour {
  ENGINE_COMPONENT(UIFader)
 public:
  using Callback = std::function<void()>;
  static constexpr float FADE_TIME = 0.5f;

  // The fader in force, or null before any has started.
  static UIFader* Instance() { return instance_.get(); }

  // From the group's current opacity to 1 (FadeIn) or 0 (FadeOut) over 0.5 s,
  // as a routine of this fader.
  engine::Coroutine FadeIn(engine::Ref<engine::CanvasGroup> group, Callback callback = {});
  engine::Coroutine FadeOut(engine::Ref<engine::CanvasGroup> group, Callback callback = {});
  // The fade itself, for callers that need their own values; run it with
  // StartCoroutine on a behaviour that stays active for the whole fade.
  static engine::Routine FadeCanvasGroup(engine::Ref<engine::CanvasGroup> group, float start, float end, float lerpTime,
                                         Callback callback = {});

  void Start() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<UIFader> instance_;
};
