#pragma once
// Motions between values known only at run time. A tween calls `apply` with
// the eased progress (0 at the start, 1 at the end) once when it starts and
// then once every frame, after Update, until its time is up; the last call is
// always exactly 1. It belongs to the routine that awaits it, so it stops with
// that routine (a hidden or destroyed owner).
//
//   auto fly = engine::Tween(0.5, [&](float p) { face->SetPosition(Vec2::Lerp(from, to, p)); },
//                            engine::Ease::InQuint);
//   co_await fly;   // with g++ 12 a tween is awaited by name (docs/engine.md)
//
// Time is game time counted from the moment the awaiting step was due, so a
// tween chained after a wait keeps the chain's cadence.
#include <functional>
#include <memory>

#include "engine/time/routine.h"

namespace engine {

// Easing curves over progress x in 0..1.
namespace Ease {
using Function = float (*)(float);
inline float Linear(float x) { return x; }
inline float InOutQuad(float x) { return x < 0.5f ? 2 * x * x : 1 - 2 * (1 - x) * (1 - x); }
inline float InQuint(float x) { return x * x * x * x * x; }
}  // namespace Ease

class Tween {
 public:
  Tween(double seconds, std::function<void(float)> apply, Ease::Function ease = Ease::Linear)
      : state_(std::make_shared<State>(State{seconds, std::move(apply), ease ? ease : Ease::Linear, 0})) {}

  // Applies the start; a tween of no length applies its end at once and does not wait.
  bool await_ready();
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkEveryFrame(h.promise(), [s = state_] { return Step(*s); });
  }
  void await_resume() const noexcept {}

 private:
  struct State {
    double seconds;
    std::function<void(float)> apply;
    Ease::Function ease;
    double start;
  };
  // One frame: applies the progress at the frame's time; true once the end was applied.
  static bool Step(State& s);
  std::shared_ptr<State> state_;
};

}  // namespace engine
