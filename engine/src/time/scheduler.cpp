/*
 * Runs coroutines and delayed calls against game time. Adopt wraps a coroutine frame in a Fiber,
 * the awaiters park that fiber in one of the wait queues, and RunFixedStep, RunFrame or
 * RunEndOfFrame later takes it out and resumes it. Stopped and finished fibers collect in toFree_,
 * and FreeStopped destroys their frames once they are no longer running. The installed scheduler
 * is kept per thread.
 */
#include "engine/time/scheduler.h"

#include <limits>

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

struct Scheduler::InvokeRecord {
  const void* owner = nullptr;
  std::weak_ptr<void> alive;
  // Tells a dead owner from a call made without a life token. Both leave alive expired, but the
  // second must still run.
  bool hasOwnerLife = false;
  std::string name;
  std::function<void()> fn;
  bool cancelled = false;
  bool done = false;
};

namespace {
thread_local Scheduler* g_installed = nullptr;

std::string DescribeException(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ex.what();
  } catch (...) {
    return "unknown exception";
  }
}
}  // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  // Free every frame still alive; their waits will never complete.
  for (auto& f : all_)
    if (f && f->handle) {
      f->stopped = true;
      auto h = std::exchange(f->handle, {});
      h.destroy();
    }
  if (g_installed == this) g_installed = nullptr;
}

Scheduler& Scheduler::Current() {
  if (g_installed) return *g_installed;
  thread_local Scheduler fallback;
  return fallback;
}

void Scheduler::Install(Scheduler* s) { g_installed = s; }

std::shared_ptr<detail::Fiber> Scheduler::Adopt(std::coroutine_handle<> h, detail::PromiseBase& promise) {
  auto f = std::make_shared<detail::Fiber>();
  f->handle = h;
  f->seq = nextSeq_++;
  f->scheduler = this;
  promise.fiber = f;
  // Paired with the decrement in Destroy. With 100 registry entries the sweep below runs at 40
  // live fibers but not at 60.
  ++live_;
  // Keep the registry compact: drop entries whose frames are gone.
  if (all_.size() > 64 && all_.size() > 2 * live_)
    std::erase_if(all_, [](const std::shared_ptr<detail::Fiber>& x) { return !x->handle; });
  all_.push_back(f);
  return f;
}

// The routine runs up to its first suspension before this returns, so the returned fiber may
// already be finished.
std::shared_ptr<detail::Fiber> Scheduler::StartRoutine(Routine routine) {
  auto h = routine.Release();
  if (!h) return nullptr;
  auto f = Adopt(h, h.promise());
  Resume(f);
  return f;
}

// Queue entries can be stale, so a fiber that has finished or lost its frame is skipped, and a
// stopped one is queued for freeing instead of resumed.
void Scheduler::Resume(const std::shared_ptr<detail::Fiber>& f) {
  if (!f || !f->handle || f->finished) return;
  if (f->stopped) {
    toFree_.push_back(f);
    if (depth_ == 0) FreeStopped();
    return;
  }
  // These counters keep a frame from being destroyed while it is still executing further up the
  // stack.
  ++depth_;
  ++f->running;
  f->handle.resume();
  --f->running;
  --depth_;
  // Catches a fiber stopped during its own run, which Stop leaves alone.
  if ((f->finished || f->stopped) && f->running == 0) toFree_.push_back(f);
  if (depth_ == 0) FreeStopped();
}

void Scheduler::Destroy(detail::Fiber& f) {
  if (!f.handle) return;
  // Clearing the handle first turns a repeated call into a no-op; a fiber can sit in toFree_ more
  // than once.
  auto h = std::exchange(f.handle, {});
  --live_;
  h.destroy();
}

void Scheduler::FreeStopped() {
  while (!toFree_.empty()) {
    // Destroying a frame runs destructors that may stop further fibers, so batches are taken until
    // the list stays empty.
    auto batch = std::move(toFree_);
    toFree_.clear();
    for (auto& f : batch)
      if (f->running == 0) Destroy(*f);
  }
}

// A parked fiber is freed at once unless a resume is in progress. Its entry stays in the wait
// queue and is dropped when that queue is next processed.
void Scheduler::Stop(const std::shared_ptr<detail::Fiber>& f) {
  if (!f || f->stopped || f->finished) return;
  f->stopped = true;
  if (f->running == 0) {
    toFree_.push_back(f);
    if (depth_ == 0) FreeStopped();
  }
}

void Scheduler::Finish(const std::shared_ptr<detail::Fiber>& f) { f->finished = true; }

void Scheduler::ParkTimed(const std::shared_ptr<detail::Fiber>& f, double delay) {
  if (f->stopped) return;
  // Written as a negation so that a NaN delay also means the next frame.
  if (!(delay > 0)) {
    nextFrame_.push_back(f);
    return;
  }
  // Counted from logical_, not now_: a timer due at 1.0 but run in a frame at 1.3 that then waits
  // 0.5 comes due at 1.5, so repeated waits do not drift.
  timed_.push(Timed{logical_ + delay, f->seq, f, nullptr});
}

void Scheduler::ParkNextFrame(const std::shared_ptr<detail::Fiber>& f) {
  if (!f->stopped) nextFrame_.push_back(f);
}
void Scheduler::ParkEndOfFrame(const std::shared_ptr<detail::Fiber>& f) {
  if (!f->stopped) endOfFrame_.push_back(f);
}
void Scheduler::ParkFixedStep(const std::shared_ptr<detail::Fiber>& f) {
  if (!f->stopped) fixed_.push_back(f);
}
void Scheduler::ParkUntil(const std::shared_ptr<detail::Fiber>& f, std::function<bool()> pred, bool everyFrame) {
  if (!f->stopped) until_.push_back(Until{f, std::move(pred), everyFrame});
}
// Only queues the fiber; it resumes at the next DrainReady, not inside the caller.
void Scheduler::Wake(const std::shared_ptr<detail::Fiber>& f) {
  if (f && !f->finished) ready_.push_back(f);
}

void Scheduler::Invoke(const void* owner, std::weak_ptr<void> alive, std::string name, std::function<void()> fn,
                       double delay) {
  auto rec = std::make_shared<InvokeRecord>();
  rec->owner = owner;
  rec->hasOwnerLife = !alive.expired();
  rec->alive = std::move(alive);
  rec->name = std::move(name);
  rec->fn = std::move(fn);
  std::erase_if(invokes_, [](const std::shared_ptr<InvokeRecord>& r) { return r->done || r->cancelled; });
  invokes_.push_back(rec);
  // Zero or less runs in a later frame, never in the pass that scheduled it.
  double due = delay > 0 ? logical_ + delay : now_;
  std::uint64_t seq = nextSeq_++;
  // In a pass at 2.0 the entry becomes due just after 2.0, beyond the timer loop's limit. Outside
  // a pass it is due at now_, and the next RunFrame takes it.
  if (!(delay > 0) && inFramePass_) {
    // Defer to the next frame's pass: a due moment at "now" is being processed.
    timed_.push(Timed{now_ + 1e-9, seq, nullptr, rec});
    return;
  }
  timed_.push(Timed{due, seq, nullptr, rec});
}

// A null name matches every call of the owner. Records are only marked here; RunFrame discards
// them when their time comes.
void Scheduler::CancelInvokes(const void* owner, const std::string* name) {
  for (auto& r : invokes_)
    if (r->owner == owner && (!name || r->name == *name)) r->cancelled = true;
}

bool Scheduler::IsInvoking(const void* owner, const std::string* name) const {
  for (auto& r : invokes_)
    if (!r->done && !r->cancelled && r->owner == owner && (!name || r->name == *name)) return true;
  return false;
}

// Sorting by seq resumes fibers in the order they were adopted, whatever order they parked in.
// Callers swap the batch out of its live queue first, so a fiber that parks again waits for the
// next pass.
void Scheduler::RunBatch(std::vector<std::shared_ptr<detail::Fiber>>& batch) {
  std::sort(batch.begin(), batch.end(), [](auto& a, auto& b) { return a->seq < b->seq; });
  for (auto& f : batch) {
    Resume(f);
    DrainReady();
  }
  batch.clear();
}

void Scheduler::DrainReady() {
  while (!ready_.empty()) {
    auto batch = std::move(ready_);
    ready_.clear();
    for (auto& f : batch) Resume(f);
  }
}

void Scheduler::RunFixedStep(double fixedTime) {
  now_ = logical_ = fixedTime;
  batch_.swap(fixed_);
  RunBatch(batch_);
  FreeStopped();
}

// Gives the time of the next needed pass: now_ if something is waiting for one, else the earliest
// timer, else infinity. A plain WaitUntil predicate does not count.
double Scheduler::NextDue() const {
  if (!nextFrame_.empty() || !endOfFrame_.empty() || !fixed_.empty() || !ready_.empty()) return now_;
  // A running tween moves on with time even when its frame changed nothing
  // on screen (a slow start), so it keeps the window awake.
  for (const Until& u : until_)
    if (u.everyFrame && !u.fiber->stopped) return now_;
  return timed_.empty() ? std::numeric_limits<double>::infinity() : timed_.top().due;
}

void Scheduler::RunFrame(double now) {
  now_ = logical_ = now;
  inFramePass_ = true;
  DrainReady();
  batch_.swap(nextFrame_);
  RunBatch(batch_);

  // Swapped out so that a predicate parked during this loop is first tested next frame.
  untilBatch_.swap(until_);
  for (auto& u : untilBatch_) {
    if (u.fiber->stopped || !u.fiber->handle) {
      Resume(u.fiber);  // frees it
      continue;
    }
    bool ready = false;
    try {
      ready = !u.pred || u.pred();
    } catch (const std::exception& e) {
      Log::Exception(std::string("WaitUntil predicate threw: ") + e.what());
      // A throwing predicate releases its fiber instead of throwing again every frame.
      ready = true;
    }
    if (ready) {
      Resume(u.fiber);
      DrainReady();
    } else {
      until_.push_back(std::move(u));
    }
  }
  untilBatch_.clear();

  // Timers added inside the loop still run in this frame if they fall due: with now at 3.5, a
  // fiber first due at 1.0 that keeps waiting 1.0 runs for 1, 2 and 3.
  while (!timed_.empty() && timed_.top().due <= now) {
    Timed t = timed_.top();
    timed_.pop();
    logical_ = t.due;
    if (t.fiber) {
      Resume(t.fiber);
    } else if (t.call && !t.call->cancelled && !t.call->done) {
      // Marked before the call, so IsInvoking is already false inside it and the function can
      // schedule itself again.
      t.call->done = true;
      if (!t.call->hasOwnerLife || !t.call->alive.expired()) {
        try {
          t.call->fn();
        } catch (const std::exception& e) {
          Log::Exception("Scheduled call " + t.call->name + " threw: " + e.what());
        }
      }
    }
    DrainReady();
    logical_ = now;
  }
  DrainReady();
  inFramePass_ = false;
  FreeStopped();
}

void Scheduler::RunEndOfFrame() {
  batch_.swap(endOfFrame_);
  RunBatch(batch_);
  FreeStopped();
}

// --- glue used by the awaiters --------------------------------------------

namespace detail {

void Waker::Wake() const {
  if (fiber_ && fiber_->scheduler) fiber_->scheduler->Wake(fiber_);
}

Waker Park(PromiseBase& p) { return Waker(p.fiber); }
void ParkTimed(PromiseBase& p, double s) { p.fiber->scheduler->ParkTimed(p.fiber, s); }
void ParkNextFrame(PromiseBase& p) { p.fiber->scheduler->ParkNextFrame(p.fiber); }
void ParkEndOfFrame(PromiseBase& p) { p.fiber->scheduler->ParkEndOfFrame(p.fiber); }
void ParkFixedStep(PromiseBase& p) { p.fiber->scheduler->ParkFixedStep(p.fiber); }
void ParkUntil(PromiseBase& p, std::function<bool()> pred) { p.fiber->scheduler->ParkUntil(p.fiber, std::move(pred)); }
void ParkEveryFrame(PromiseBase& p, std::function<bool()> step) {
  p.fiber->scheduler->ParkUntil(p.fiber, std::move(step), true);
}

// A routine's exception ends here as a log line and does not reach the code that started it.
void FinishFiber(PromiseBase& p) noexcept {
  if (p.error) {
    Log::Exception("A routine stopped on an exception: " + DescribeException(p.error));
    p.error = nullptr;
  }
  if (p.fiber) p.fiber->scheduler->Finish(p.fiber);
}

void StartTask(std::coroutine_handle<> h, PromiseBase& promise) {
  Scheduler& s = Scheduler::Current();
  auto f = s.Adopt(h, promise);
  s.Resume(f);
}

void ReportTaskFailure(std::exception_ptr error) noexcept {
  Log::Exception("A task failed: " + DescribeException(error));
}

}  // namespace detail

bool Coroutine::IsRunning() const {
  auto f = fiber_.lock();
  return f && f->handle && !f->stopped && !f->finished;
}

}  // namespace engine
