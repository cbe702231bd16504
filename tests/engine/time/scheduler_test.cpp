/*
 * Checks when routines, scheduled calls and tasks resume, in what order, and what stops them. The
 * tests start work on a component or a task, move game time on with Step() or Advance(), and then
 * read the shared journal, a tick counter or a captured value. The journal outlives a single test,
 * so the tests that compare it clear it first.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/time/scheduler.h"
#include "support/recorder.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::Routine;
using engine::Task;
using engine::WaitSeconds;
using test::Journal;

namespace {

class Host : public engine::Behaviour {
  ENGINE_COMPONENT(Host)
 public:
  int ticks = 0;
  // Counts before it waits, so the first tick falls inside StartCoroutine(). The loop has no exit
  // of its own: it ends only by being stopped from outside.
  Routine Ticker(double every) {
    for (;;) {
      ++ticks;
      co_await WaitSeconds(every);
    }
  }
  // The name is taken by value because the routine needs it again after the wait, when a caller's
  // temporary would be gone.
  Routine Named(std::string name, double wait) {
    Journal().push_back(name + ".begin");
    co_await WaitSeconds(wait);
    Journal().push_back(name + ".end");
  }
  Routine StopsItself() {
    Journal().push_back("self.begin");
    // Stops the very routine that is running. Its frame must stay usable until the next co_await,
    // where it is left for good, so the last entry is not written.
    StopAllCoroutines();
    co_await engine::NextFrame{};
    Journal().push_back("self.after-stop");
  }
};

Host& MakeHost(HeadlessRunner& r, const char* name = "Host") {
  return *r.scene().CreateObject(name).AddComponent<Host>();
}

TEST(Routines, RunAtOnceUpToTheFirstWait) {
  HeadlessRunner r;
  Journal().clear();
  Host& h = MakeHost(r);
  h.StartCoroutine(h.Named("a", 0.5));
  EXPECT_EQ(Journal(), (std::vector<std::string>{"a.begin"}));
  // 0.45 s falls short of the 0.5 s wait; the next 0.1 s carries the clock past it.
  r.Advance(0.45);
  EXPECT_EQ(Journal().size(), 1u);
  r.Advance(0.1);
  EXPECT_EQ(Journal().back(), "a.end");
}

// A loop of 0.05 s waits ticks twenty times per second of game time, whatever
// the frame rate.
TEST(Routines, ChainsOfWaitsKeepTheirCadenceAtAnyFrameRate) {
  // At 7 frames a second one frame lasts about 0.143 s and spans two or three waits. If each wait
  // counted from the frame instead of from the moment the last one was due, there would be about
  // 22 ticks instead of 61.
  for (double fps : {30.0, 60.0, 144.0, 7.0}) {
    HeadlessRunner r;
    Host& h = MakeHost(r);
    h.StartCoroutine(h.Ticker(0.05));
    r.Advance(3.0, fps);
    // The first tick runs at start, then one every 0.05 s up to t = 3.0.
    EXPECT_NEAR(h.ticks, 61, 1) << fps << " fps";
  }
}

TEST(Routines, SameMomentRunsInStartOrderRoutinesAndCallsAlike) {
  HeadlessRunner r;
  Journal().clear();
  Host& first = MakeHost(r, "First");
  Host& second = MakeHost(r, "Second");
  // All four entries are due at 0.75 s. The object created second starts first, so creation order
  // cannot pass for start order.
  second.StartCoroutine(second.Named("s", 0.75));
  first.Invoke([] { Journal().push_back("call1"); }, 0.75f);
  first.StartCoroutine(first.Named("f", 0.75));
  first.Invoke([] { Journal().push_back("call2"); }, 0.75f);
  r.Advance(1.0);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"s.begin", "f.begin", "s.end", "call1", "f.end", "call2"}));
}

TEST(Routines, StopWhenHiddenDestroyedOrAsked) {
  HeadlessRunner r;
  Host& h = MakeHost(r);
  h.StartCoroutine(h.Ticker(0.1));
  r.Advance(0.35);
  int seen = h.ticks;
  h.gameObject().SetActive(false);
  h.gameObject().SetActive(true);
  r.Advance(0.5);
  EXPECT_EQ(h.ticks, seen) << "hiding stops routines; showing does not restart them";

  auto c = h.StartCoroutine(h.Ticker(0.1));
  r.Advance(0.25);
  EXPECT_GT(h.ticks, seen);
  h.StopCoroutine(c);
  EXPECT_FALSE(c.IsRunning());
  int stopped = h.ticks;
  r.Advance(0.5);
  EXPECT_EQ(h.ticks, stopped);

  Journal().clear();
  h.StartCoroutine(h.StopsItself());
  r.Advance(0.1);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"self.begin"}));
  // The journal alone would not show a stopped routine that is still held in memory, so the live
  // count is checked as well.
  EXPECT_EQ(r.runtime().scheduler().LiveFibers(), 0u) << "stopped frames are freed";

  h.StartCoroutine(h.Ticker(0.1));
  // The ticker is parked in its wait here, so its frame has to be released through the death of
  // its owner.
  r.scene().Destroy(&h.gameObject());
  r.Advance(0.5);
  EXPECT_EQ(r.runtime().scheduler().LiveFibers(), 0u);
}

TEST(ScheduledCalls, CancelByNameAndOwnerDeath) {
  HeadlessRunner r;
  Journal().clear();
  Host& h = MakeHost(r);
  h.Invoke([] { Journal().push_back("kept"); }, 0.2f, "kept");
  h.Invoke([] { Journal().push_back("cancelled"); }, 0.2f, "gone");
  EXPECT_TRUE(h.IsInvoking("gone"));
  // Both calls share one due time and one owner, so only the name can tell them apart.
  h.CancelInvoke("gone");
  EXPECT_FALSE(h.IsInvoking("gone"));
  // Hiding does not cancel scheduled calls (routines stop, calls stay).
  h.gameObject().SetActive(false);
  r.Advance(0.3);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"kept"}));

  Host& other = MakeHost(r, "Other");
  other.Invoke([] { Journal().push_back("after death"); }, 0.2f);
  r.scene().Destroy(&other.gameObject());
  r.Advance(0.3);
  // The count still includes "kept" from above; a call that outlived its owner would make it two.
  EXPECT_EQ(Journal().size(), 1u);
}

// Steps chained by delays land on exact moments: 1.2 then 0.15 later is 1.35
// at any frame rate.
TEST(ScheduledCalls, ChainedDelaysCountFromTheMomentTheStepWasDue) {
  HeadlessRunner r;
  Host& h = MakeHost(r);
  double seen = 0;
  // At 24 frames a second the first call runs in the frame at about 1.2083 s. Counted from there
  // the second would land near 1.358; counted from its due moment it lands on 1.2 + 0.15 = 1.35.
  h.Invoke(
      [&] {
        h.Invoke([&] { seen = r.runtime().scheduler().LogicalTime(); }, 0.15f);
      },
      1.2f);
  r.Advance(2.0, 24);
  EXPECT_NEAR(seen, 1.35, 1e-6);
}

Task<int> Delayed(int value, double wait) {
  co_await WaitSeconds(wait);
  co_return value;
}

// The second wait begins only after the first is over, so the sum takes 0.1 + 0.2 = 0.3 s: not
// done at 0.25, done at 0.35.
Task<int> Sum() {
  auto a = Delayed(2, 0.1);
  int x = co_await a;
  auto b = Delayed(3, 0.2);
  int y = co_await b;
  co_return x + y;
}

Task<void> Throws() {
  co_await WaitSeconds(0.1);
  throw std::runtime_error("boom");
}

TEST(Tasks, CompleteWithValuesAndAwaitEachOther) {
  HeadlessRunner r;
  auto sum = Sum();
  sum.Start();
  r.Advance(0.25);
  EXPECT_FALSE(sum.IsDone());
  r.Advance(0.1);
  ASSERT_TRUE(sum.IsDone());

  int fromRoutine = 0;
  class Awaiting : public engine::Behaviour {
    ENGINE_COMPONENT(Awaiting)
   public:
    int* out = nullptr;
    Routine Run() {
      auto t = Sum();
      *out = co_await t;
    }
  };
  auto* a = r.scene().CreateObject("A").AddComponent<Awaiting>();
  a->out = &fromRoutine;
  a->StartCoroutine(a->Run());
  r.Advance(0.5);
  EXPECT_EQ(fromRoutine, 5);

  // A failing detached task is reported, not thrown into the frame loop.
  engine::Spawn(Throws());
  // The exception is raised at 0.1 s, well inside this advance.
  EXPECT_NO_THROW(r.Advance(0.2));
}

class PhaseWaits : public engine::Behaviour {
  ENGINE_COMPONENT(PhaseWaits)
 public:
  bool flag = false;
  void FixedUpdate() override { Journal().push_back("FixedUpdate"); }
  void LateUpdate() override {
    if (logLate) Journal().push_back("LateUpdate");
  }
  bool logLate = false;
  Routine Waits() {
    co_await engine::FixedStep{};
    Journal().push_back("after fixed step");
    // Set between the fixed step and LateUpdate, so the late phase of this same frame is already
    // logged.
    logLate = true;
    co_await engine::EndOfFrame{};
    Journal().push_back("end of frame");
    auto until = engine::WaitUntil([this] { return flag; });
    co_await until;
    Journal().push_back("until");
  }
};

TEST(Routines, FixedStepEndOfFrameAndWaitUntil) {
  HeadlessRunner r;
  auto* p = r.scene().CreateObject("P").AddComponent<PhaseWaits>();
  r.Step();
  Journal().clear();
  p->StartCoroutine(p->Waits());
  r.Step(0.02);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"FixedUpdate", "after fixed step", "LateUpdate", "end of frame"}));
  Journal().clear();
  p->logLate = false;
  // Too short to reach another fixed step, so FixedUpdate adds nothing, and the routine stays in
  // WaitUntil while flag is false.
  r.Step(0.001);
  EXPECT_TRUE(Journal().empty());
  p->flag = true;
  r.Step(0.001);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"until"}));
}

}  // namespace
