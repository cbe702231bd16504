/*
 * Drives a Runtime frame by frame from code, with simulated pointer input. Pointer calls only
 * queue an event, which the runtime handles in the next Step, so Drag and Tap step after each one.
 */
#include "engine/runner.h"

#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

HeadlessRunner::HeadlessRunner() : HeadlessRunner(Runtime::Options{}) {}

HeadlessRunner::HeadlessRunner(Runtime::Options options) : runtime_(std::move(options)) { RegisterEngineTypes(); }

void HeadlessRunner::Step(double dt) { runtime_.Frame(dt); }

void HeadlessRunner::Advance(double seconds, double fps) {
  const double dt = 1.0 / fps;
  // The small margin absorbs rounding: without it, 60 steps of 1/60 that add up to just under one
  // second would cause a 61st frame.
  const double end = runtime_.frameTime() + seconds - 1e-9;
  while (runtime_.frameTime() < end) Step(dt);
}

bool HeadlessRunner::RunUntil(const std::function<bool()>& predicate, double timeout, double fps) {
  const double dt = 1.0 / fps;
  const double end = runtime_.frameTime() + timeout;
  // Tested before the first step and after each one, so a condition that already holds costs no
  // frame, and the last frame before the timeout still counts.
  while (!predicate()) {
    if (runtime_.frameTime() >= end) return false;
    Step(dt);
  }
  return true;
}

void HeadlessRunner::PointerDown(Vec2 p, int id, PointerKind kind) { runtime_.input().QueueDown(id, p, kind); }
void HeadlessRunner::PointerMove(Vec2 p, int id) { runtime_.input().QueueMove(id, p); }
void HeadlessRunner::PointerUp(Vec2 p, int id) { runtime_.input().QueueUp(id, p); }

void HeadlessRunner::Drag(Vec2 from, Vec2 to, int steps, int id) {
  PointerDown(from, id);
  Step();
  // From 0 to 100 in 4 steps the pointer visits 25, 50, 75 and 100. With 0 steps it goes straight
  // from press to release.
  for (int i = 1; i <= steps; ++i) {
    PointerMove(Vec2::Lerp(from, to, static_cast<float>(i) / steps), id);
    Step();
  }
  PointerUp(to, id);
  Step();
}

void HeadlessRunner::Tap(Vec2 p, int id) {
  PointerDown(p, id);
  // Without this step, press and release would reach the input in the same frame.
  Step();
  PointerUp(p, id);
  Step();
}

namespace detail {
void RegisterAnimTypes();
void RegisterWidgetTypes();
void RegisterAudioTypes();
}  // namespace detail

void RegisterEngineTypes() {
  TypeRegistry::Add<Image>();
  TypeRegistry::Add<Text>();
  TypeRegistry::Add<Outline>();
  TypeRegistry::Add<Button>();
  TypeRegistry::Add<CanvasGroup>();
  TypeRegistry::Add<Canvas>();
  TypeRegistry::Add<RectMask2D>();
  TypeRegistry::Add<CircleCollider2D>();
  TypeRegistry::Add<BoxCollider2D>();
  TypeRegistry::Add<Rigidbody2D>();
  detail::RegisterAnimTypes();
  detail::RegisterWidgetTypes();
  detail::RegisterAudioTypes();
}

}  // namespace engine
