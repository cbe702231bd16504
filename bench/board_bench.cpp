// The board's hot paths: a fixed step (contacts and rope handlers) and a drop
// check, on boards of 10, 20 and 40 cats with twice as many ropes; and a board
// of 1000 ropes beside an all-pairs segment-crossing reference.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "engine/object/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "game/app/GameTypes.h"
#include "game/core/CoreGameLogicHandler.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/RopeHandler.h"

namespace {

// The logic is built from pointers to objects in the runner's scene. Members are destroyed in
// reverse order, so runner must stay declared before logic.
struct BenchBoard {
  engine::HeadlessRunner runner;
  std::unique_ptr<CoreGameLogicHandler> logic;
  LevelModel level;

  explicit BenchBoard(int cats, int ropes, unsigned seed = 7) {
    RegisterGameTypes();
    engine::Scene& s = runner.scene();
    auto area = [&](const char* name) {
      engine::GameObject& a = s.CreateObject(name);
      a.transform().anchorMin = {0, 0};
      a.transform().anchorMax = {1, 1};
      a.transform().pivot = {0, 0};
      a.transform().sizeDelta = {0, 0};
      return &a;
    };
    engine::GameObject* ropeArea = area("Ropes");
    engine::GameObject* catArea = area("Cats");
    engine::GameObject& cat = s.CreateObject("CatDot", &s.templates());
    cat.SetTag("catdot");
    auto* drag = cat.AddComponent<DragNDropFunctional::DragNDropHandler>();
    drag->needToResetWithAlways = drag->needToResetWithoutCollision = false;
    drag->circleColliderRadius = 30;
    engine::GameObject& rope = s.CreateObject("Rope", &s.templates());
    rope.SetTag("rope");
    rope.transform().sizeDelta = {100, 16};
    auto* box = rope.AddComponent<engine::BoxCollider2D>();
    box->size = {100, 10};
    rope.AddComponent<RopeHandler>();
    CoreGameLogicHandler::Config c;
    c.catDotBaseObject = &cat;
    c.ropeBaseObject = &rope;
    c.ropesArea = ropeArea;
    c.catsDotsArea = catArea;
    // Both numbers are no smaller than the rope count of the largest board here, which is 1000.
    c.maxRopesOnCatDot = 1000;
    c.needRopesCount = 100000;
    c.ropeColliderCoefficient = 80;
    logic = std::make_unique<CoreGameLogicHandler>(c);
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> x(40, 680), y(220, 1040), pick(0, cats - 1);
    for (int i = 0; i < cats; ++i) {
      auto sphere = std::make_shared<BaseCatSphereModel>();
      // Braces fix the order of evaluation, so x is drawn before y. Changing the order or number
      // of draws gives a different board for the same seed.
      sphere->position = {x(gen), y(gen)};
      level.base_cats_spheres_models.push_back(sphere);
    }
    for (int i = 0; i < ropes; ++i) {
      auto r = std::make_shared<BaseRopeModel>();
      int a = pick(gen), b = pick(gen);
      // Keeps a rope from joining a cat to itself, provided there are at least two cats: with 10
      // cats, a pick of 9 and 9 becomes 9 and 0.
      if (a == b) b = (b + 1) % cats;
      r->from_to = {a, b};
      level.base_ropes_models.push_back(r);
    }
    logic->InitializeGame(level);
    // One step runs here, so the work of the first step stays out of the timed loops.
    runner.Step(0.02);
  }
};

// The board is built before the loop, so only the physics step is timed. The counter reports the
// ropes the logic really holds, not the number asked for.
void BM_FixedStep(benchmark::State& state) {
  const int cats = static_cast<int>(state.range(0));
  BenchBoard b(cats, cats * 2);
  for (auto _ : state) b.runner.runtime().physics().Step();
  state.counters["ropes"] = static_cast<double>(b.logic->ropes().size());
}
BENCHMARK(BM_FixedStep)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

void BM_DropCheck(benchmark::State& state) {
  const int cats = static_cast<int>(state.range(0));
  BenchBoard b(cats, cats * 2);
  // A bare object, with no tag or component added here, stands in the drop; the same one is passed
  // on every iteration.
  engine::GameObject& booster = b.runner.scene().CreateObject("booster");
  for (auto _ : state) b.logic->OnFinishDragCatDotHandler(&booster);
}
BENCHMARK(BM_DropCheck)->Arg(10)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// 1000 ropes: the engine's contacts against a plain all-pairs segment test.
void BM_ThousandRopesContacts(benchmark::State& state) {
  BenchBoard b(400, 1000);
  for (auto _ : state) b.runner.runtime().physics().Step();
  // Read after the loop, so it is the count left by the last step.
  state.counters["contacts"] = static_cast<double>(b.runner.runtime().physics().ContactCount());
}
BENCHMARK(BM_ThousandRopesContacts)->Unit(benchmark::kMillisecond);

// True when the ends of each segment lie on opposite sides of the other. For (0,0)-(2,2) and
// (0,2)-(2,0) the first pair of areas is 4 and -4, so their product is negative. An end that lies
// exactly on the other line gives 0 and does not count as a crossing.
bool Cross(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d) {
  auto orient = [](engine::Vec2 p, engine::Vec2 q, engine::Vec2 r) { return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x); };
  return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

// Uses the same sizes and default seed as BM_ThousandRopesContacts, so both work on the same
// starting layout. The segments are collected before timing, and each iteration tests 499500
// pairs.
void BM_ThousandRopesAllPairsReference(benchmark::State& state) {
  BenchBoard b(400, 1000);
  std::vector<std::pair<engine::Vec2, engine::Vec2>> segs;
  for (engine::GameObject* r : b.logic->ropes()) {
    auto k = r->GetComponent<engine::BoxCollider2D>()->WorldCorners();
    // Joins the midpoints of two opposite sides of the box, so its thickness plays no part.
    segs.push_back({(k[0] + k[3]) * 0.5f, (k[1] + k[2]) * 0.5f});
  }
  for (auto _ : state) {
    int crossings = 0;
    for (std::size_t i = 0; i < segs.size(); ++i)
      for (std::size_t j = i + 1; j < segs.size(); ++j)
        crossings += Cross(segs[i].first, segs[i].second, segs[j].first, segs[j].second);
    // Without this the compiler could drop the whole pair loop, as its result is not used.
    benchmark::DoNotOptimize(crossings);
  }
}
BENCHMARK(BM_ThousandRopesAllPairsReference)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
