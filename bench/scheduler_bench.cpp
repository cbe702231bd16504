// The scheduler under load: 10 000 live routines, owned by 100 behaviours,
// through whole headless frames at 60 frames per second. Timed: each routine
// loops on a 0.05 s wait, phases spread over the interval, so about a third
// of them resume in any frame. Next frame: each resumes every frame. The
// empty run is the same frame with the behaviours and no routines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/time/routine.h"
#include "engine/time/scheduler.h"

namespace {

class Ticker : public engine::Behaviour {
  ENGINE_COMPONENT(Ticker)
 public:
  long ticks = 0;
  engine::Routine Every(double phase, double interval) {
    co_await engine::WaitSeconds(phase);
    for (;;) {
      co_await engine::WaitSeconds(interval);
      ++ticks;
    }
  }
  engine::Routine EveryFrame() {
    for (;;) {
      co_await engine::NextFrame{};
      ++ticks;
    }
  }
};

enum class Load { None, Timed, NextFrame };

constexpr int kObjects = 100;
constexpr int kRoutinesPerObject = 100;

void Run(benchmark::State& state, Load load) {
  engine::HeadlessRunner runner;
  std::vector<Ticker*> tickers;
  for (int i = 0; i < kObjects; ++i) {
    Ticker* t = runner.scene().CreateObject("Ticker").AddComponent<Ticker>();
    tickers.push_back(t);
    for (int k = 0; k < kRoutinesPerObject && load != Load::None; ++k) {
      const int index = i * kRoutinesPerObject + k;
      if (load == Load::Timed)
        t->StartCoroutine(t->Every(0.05 * (index % 100) / 100.0, 0.05));
      else
        t->StartCoroutine(t->EveryFrame());
    }
  }
  runner.Advance(1.0);  // warm: every routine has looped, queues are sized
  auto ticks = [&] {
    long sum = 0;
    for (Ticker* t : tickers) sum += t->ticks;
    return sum;
  };
  const long before = ticks();
  long frames = 0;
  for (auto _ : state) {
    runner.Step(1.0 / 60);
    ++frames;
  }
  state.counters["routines"] = static_cast<double>(runner.runtime().scheduler().LiveFibers());
  state.counters["resumes/frame"] = static_cast<double>(ticks() - before) / static_cast<double>(std::max<long>(frames, 1));
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_FrameNoRoutines(benchmark::State& state) { Run(state, Load::None); }
void BM_FrameTimedRoutines(benchmark::State& state) { Run(state, Load::Timed); }
void BM_FrameNextFrameRoutines(benchmark::State& state) { Run(state, Load::NextFrame); }

BENCHMARK(BM_FrameNoRoutines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameTimedRoutines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameNextFrameRoutines)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
