#pragma once
// A frame pump that keeps game time still while a request is on the wire, so
// answers arrive at a fixed point of game time on any machine.
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/net/http.h"
#include "engine/runner.h"
#include "engine/runtime.h"
#include "engine/services/services.h"

namespace kp_test {

// Runs frames until `done` holds or `gameSeconds` of game time have passed.
// While a request is in flight the frames are 0 s long (with a short real
// pause), so network latency costs no game time. A manual clock (the test
// double) is advanced with each frame, so that waits on real time (the request
// retries) pass as the frames do. The real-time cap only keeps a broken test
// from hanging.
inline bool Pump(engine::HeadlessRunner& runner, const std::function<bool()>& done, double gameSeconds) {
  const double end = runner.time() + gameSeconds;
  const auto wallCap = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto* clock = dynamic_cast<engine::ManualClock*>(runner.runtime().services().clock.get());
  double advanced = 0;  // game time the clock has followed, to the ms
  while (!done()) {
    if (std::chrono::steady_clock::now() > wallCap) return false;
    const auto& http = runner.runtime().services().http;
    if (http && http->InFlight() > 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      runner.Step(0);
    } else {
      if (runner.time() >= end) return false;
      if (clock) {
        const double target = advanced + 1.0 / 60;
        clock->Advance(std::llround(target * 1000) - std::llround(advanced * 1000));
        advanced = target;
      }
      runner.Step(1.0 / 60);
    }
  }
  return true;
}

}  // namespace kp_test
