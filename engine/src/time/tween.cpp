/*
 * Feeds an awaiting coroutine's tween: await_ready applies the first value and Step the later ones
 * until time runs out.
 */
#include "engine/time/tween.h"

#include <algorithm>

#include "engine/time/scheduler.h"

namespace engine {

bool Tween::await_ready() {
  State& s = *state_;
  // Logical time makes a tween begun by a late timer count from its due moment.
  s.start = Scheduler::Current().LogicalTime();
  if (s.seconds <= 0) {
    if (s.apply) s.apply(s.ease(1));
    return true;
  }
  if (s.apply) s.apply(s.ease(0));
  return false;
}

bool Tween::Step(State& s) {
  const double elapsed = Scheduler::Current().now() - s.start;
  const bool done = elapsed >= s.seconds;
  const float x = done ? 1.0f : static_cast<float>(std::clamp(elapsed / s.seconds, 0.0, 1.0));
  if (s.apply) s.apply(done ? 1.0f : s.ease(x));
  return done;
}

}  // namespace engine
