#pragma once
// The scheduler of routines, tasks and scheduled calls. One per runtime; all on
// the main thread.
//
// Ordering: entries that come due at the same moment run in the order in which
// they were started (routines) or scheduled (calls). A timed wait counts from
// the moment the step that made it was due (its logical time), so chains of
// waits keep their cadence at any frame rate; a frame that covers several due
// moments runs each in turn. Stopped routines are only marked; their frames are
// freed between resumptions, at the end of a pass.
#include "engine/compat/coroutine.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <vector>

#include "engine/time/routine.h"

namespace engine {

namespace detail {
struct Fiber {
  std::coroutine_handle<> handle;
  std::uint64_t seq = 0;
  Scheduler* scheduler = nullptr;
  bool stopped = false;
  bool finished = false;
  int running = 0;
};
}  // namespace detail

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // The runtime's scheduler, or a per-thread default one.
  static Scheduler& Current();
  static void Install(Scheduler* s);

  // Starts a routine and runs it at once up to its first wait.
  std::shared_ptr<detail::Fiber> StartRoutine(Routine routine);
  void Stop(const std::shared_ptr<detail::Fiber>& fiber);

  struct InvokeRecord;
  // Runs `fn` after `delay` seconds of game time (a later frame when ≤ 0).
  // `owner` only groups calls for CancelInvoke; `alive` ends them with the owner.
  void Invoke(const void* owner, std::weak_ptr<void> alive, std::string name, std::function<void()> fn, double delay);
  void CancelInvokes(const void* owner, const std::string* name = nullptr);
  bool IsInvoking(const void* owner, const std::string* name = nullptr) const;

  // Sets the frame's time before anything of the frame runs.
  void SetTime(double now) { now_ = logical_ = now; }
  // Passes of the frame.
  void RunFixedStep(double fixedTime);
  void RunFrame(double now);
  void RunEndOfFrame();

  // The moment the running step was due (or the current time between steps).
  double LogicalTime() const { return logical_; }
  double now() const { return now_; }
  // Game time of the next moment something is due: now when a routine waits
  // for the next frame, the end of the frame or a fixed step, or while a
  // tween runs; the earliest timed wait or scheduled call otherwise; infinity
  // when nothing waits on time. (WaitUntil conditions are checked whenever a
  // frame runs.) An idle window sleeps until then.
  double NextDue() const;
  std::size_t LiveFibers() const { return live_; }

  // Used by the awaiters (routine.h).
  void ParkTimed(const std::shared_ptr<detail::Fiber>& f, double delay);
  void ParkNextFrame(const std::shared_ptr<detail::Fiber>& f);
  void ParkEndOfFrame(const std::shared_ptr<detail::Fiber>& f);
  void ParkFixedStep(const std::shared_ptr<detail::Fiber>& f);
  // everyFrame: the condition is a time-driven step (a tween), due every frame.
  void ParkUntil(const std::shared_ptr<detail::Fiber>& f, std::function<bool()> pred, bool everyFrame = false);
  void Wake(const std::shared_ptr<detail::Fiber>& f);
  void Finish(const std::shared_ptr<detail::Fiber>& f);
  std::shared_ptr<detail::Fiber> Adopt(std::coroutine_handle<> h, detail::PromiseBase& promise);
  void Resume(const std::shared_ptr<detail::Fiber>& f);

 private:
  struct Timed {
    double due;
    std::uint64_t seq;
    std::shared_ptr<detail::Fiber> fiber;
    std::shared_ptr<InvokeRecord> call;
  };
  struct Later {
    bool operator()(const Timed& a, const Timed& b) const {
      return a.due != b.due ? a.due > b.due : a.seq > b.seq;
    }
  };
  struct Until {
    std::shared_ptr<detail::Fiber> fiber;
    std::function<bool()> pred;
    bool everyFrame = false;
  };

  void RunBatch(std::vector<std::shared_ptr<detail::Fiber>>& batch);
  void DrainReady();
  void FreeStopped();
  void Destroy(detail::Fiber& f);

  std::uint64_t nextSeq_ = 1;
  double now_ = 0, logical_ = 0;
  int depth_ = 0;
  bool inFramePass_ = false;
  std::size_t live_ = 0;
  std::priority_queue<Timed, std::vector<Timed>, Later> timed_;
  std::vector<std::shared_ptr<detail::Fiber>> nextFrame_, endOfFrame_, fixed_, ready_, toFree_, batch_;
  std::vector<Until> until_, untilBatch_;
  std::vector<std::shared_ptr<InvokeRecord>> invokes_;  // for CancelInvoke / IsInvoking
  std::vector<std::shared_ptr<detail::Fiber>> all_;     // every live frame, freed at shutdown
};

}  // namespace engine
