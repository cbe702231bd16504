// Contacts per fixed step: Physics2D::Step on a field of circles and turned
// boxes, with the broad phase chosen by count (auto), forced to every pair
// (the reference) and forced to the tree.
//
// The field keeps the density of a level: about 15 cat dots (radius 40) and
// 30 ropes (150 to 400 long, 12 thick) on the 720 × 1280 board. With n shapes
// every size is scaled by sqrt(45 / n), so the covered fraction of the board,
// and the contacts per shape, stay those of a level. One shape moves every
// step, as a dragged cat dot does (30 px per step).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runner.h"

// Every allocation of the process is counted, so the run shows that a warm
// step allocates nothing.
namespace {
long g_allocations = 0;
}

// Out of line, or g++ 12 pairs the inlined malloc with operator delete and warns.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::Physics2D;

// Counts what it hears, so sending the events is part of the step.
class Listener : public engine::Behaviour {
  ENGINE_COMPONENT(Listener)
 public:
  long heard = 0;
  void OnTriggerEnter2D(engine::Collider2D&) override { ++heard; }
  void OnTriggerStay2D(engine::Collider2D&) override { ++heard; }
  void OnTriggerExit2D(engine::Collider2D&) override { ++heard; }
};

struct Field {
  engine::HeadlessRunner runner;
  std::vector<engine::GameObject*> shapes;

  explicit Field(int n) {
    std::mt19937 rng(1280);
    std::uniform_real_distribution<float> x(0, 720), y(0, 1280), unit(0, 1);
    const float s = std::min(1.0f, std::sqrt(45.0f / static_cast<float>(n)));
    engine::GameObject& board = runner.scene().CreateObject("Board");
    board.transform().SetPosition({360, 640});
    for (int i = 0; i < n; ++i) {
      engine::GameObject& o = board.AddChild("Shape");
      o.AddComponent<Listener>();
      if (i % 3 == 0) {
        o.AddComponent<engine::CircleCollider2D>()->radius = 40 * s;
      } else {
        o.AddComponent<engine::BoxCollider2D>()->size = {(150 + 250 * unit(rng)) * s, std::max(1.0f, 12 * s)};
        o.transform().localRotation = 360 * unit(rng);
      }
      o.transform().SetPosition({x(rng), y(rng)});
      shapes.push_back(&o);
    }
  }
};

void Run(benchmark::State& state, Physics2D::BroadPhase mode) {
  const int n = static_cast<int>(state.range(0));
  Field field(n);
  Physics2D& physics = field.runner.runtime().physics();
  physics.SetBroadPhase(mode);
  engine::RectTransform& dragged = field.shapes.front()->transform();
  const engine::Vec2 home = dragged.position();
  long step = 0;
  auto drag = [&] {  // round a circle of 60 px every 13 steps
    const float t = static_cast<float>(step++) * 0.5f;
    dragged.SetPosition(home + engine::Vec2{std::cos(t), std::sin(t)} * 60);
  };
  for (int i = 0; i < 16; ++i) {  // warm: buffers sized for every position, tree built
    drag();
    physics.Step();
  }
  step = 0;
  double contacts = 0;
  const long allocationsBefore = g_allocations;
  for (auto _ : state) {
    drag();
    physics.Step();
    contacts += static_cast<double>(physics.ContactCount());
  }
  const double steps = static_cast<double>(std::max<long>(step, 1));
  state.counters["allocs/step"] = static_cast<double>(g_allocations - allocationsBefore) / steps;
  state.counters["shapes"] = n;
  state.counters["contacts"] = contacts / steps;
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(step), benchmark::Counter::kIsRate);
}

void BM_ContactsAuto(benchmark::State& state) { Run(state, Physics2D::BroadPhase::Auto); }
void BM_ContactsAllPairs(benchmark::State& state) { Run(state, Physics2D::BroadPhase::AllPairs); }
void BM_ContactsTree(benchmark::State& state) { Run(state, Physics2D::BroadPhase::Tree); }

BENCHMARK(BM_ContactsAuto)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactsAllPairs)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ContactsTree)->Arg(4)->Arg(8)->Arg(12)->Arg(16)->Arg(24)->Arg(32)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
