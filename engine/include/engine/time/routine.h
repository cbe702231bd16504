#pragma once
// Timed routines (C++20 coroutines) and detached tasks.
//
//   engine::Routine Fill() {
//     while (fill < 1) { fill += 0.1f; co_await engine::WaitSeconds(0.1); }
//   }
//   StartCoroutine(Fill());   // runs at once up to the first wait
//
// A Routine belongs to a behaviour: it stops when the behaviour's object is
// hidden or destroyed, or by StopCoroutine / StopAllCoroutines. A Task<T> is
// asynchronous work that is no object's (web requests, the wait for an ad): it
// starts when spawned or awaited and completes with a value. The scheduler
// resumes every routine and task itself, on the main thread.
//
// With g++ 12 keep every co_await operand a plain named value or a trivially
// destructible temporary (WaitSeconds, NextFrame, EndOfFrame, FixedStep):
//   auto until = engine::WaitUntil([&] { return ready; });  co_await until;
//   auto shown = ads.Show("");  bool ok = co_await shown;
// A capturing lambda or other non-trivial temporary inside the co_await
// expression is destroyed twice by that compiler.
#include "engine/compat/coroutine.h"
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace engine {

class Behaviour;
class Scheduler;

namespace detail {

struct Fiber;

struct PromiseBase {
  std::shared_ptr<Fiber> fiber;  // set when the coroutine is started
  std::exception_ptr error;
  void unhandled_exception() noexcept { error = std::current_exception(); }
};

// Wakes a suspended fiber: it resumes in the scheduler's next pass.
class Waker {
 public:
  Waker() = default;
  explicit Waker(std::shared_ptr<Fiber> f) : fiber_(std::move(f)) {}
  void Wake() const;
  explicit operator bool() const { return fiber_ != nullptr; }

 private:
  std::shared_ptr<Fiber> fiber_;
};

// Called from await_suspend of every engine awaiter.
Waker Park(PromiseBase& promise);
void ParkTimed(PromiseBase& promise, double delaySeconds);
void ParkNextFrame(PromiseBase& promise);
void ParkEndOfFrame(PromiseBase& promise);
void ParkFixedStep(PromiseBase& promise);
void ParkUntil(PromiseBase& promise, std::function<bool()> predicate);
// Like ParkUntil for a step that moves something every frame (a tween): the
// scheduler counts it as due every frame, so an idle window does not sleep
// through it.
void ParkEveryFrame(PromiseBase& promise, std::function<bool()> step);
void FinishFiber(PromiseBase& promise) noexcept;

struct FinalAwaiter {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) noexcept {
    if constexpr (requires { h.promise().OnFinish(); }) h.promise().OnFinish();
    FinishFiber(h.promise());
  }
  void await_resume() const noexcept {}
};

}  // namespace detail

// Coroutine type for routines owned by behaviours.
class Routine {
 public:
  struct promise_type : detail::PromiseBase {
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    detail::FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
  };

  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Reset(); }
  // Hands the coroutine frame over to the scheduler.
  std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  std::coroutine_handle<promise_type> handle_;
};

// A handle to a started routine, for StopCoroutine.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(std::weak_ptr<detail::Fiber> f) : fiber_(std::move(f)) {}
  bool IsRunning() const;
  std::weak_ptr<detail::Fiber> fiber() const { return fiber_; }

 private:
  std::weak_ptr<detail::Fiber> fiber_;
};

// --- awaitables -----------------------------------------------------------

// Waits seconds of game time. Measured from the moment the waiting step was
// due, so a loop of waits keeps its cadence at any frame rate. Zero or less
// waits one frame.
struct WaitSeconds {
  double seconds;
  explicit WaitSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkTimed(h.promise(), seconds);
  }
  void await_resume() const noexcept {}
};

// Resumes after the next frame's Update.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkNextFrame(h.promise());
  }
  void await_resume() const noexcept {}
};

// Resumes at the end of the current frame, after rendering.
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkEndOfFrame(h.promise());
  }
  void await_resume() const noexcept {}
};

// Resumes after the next fixed step (its FixedUpdate and contacts).
struct FixedStep {
  bool await_ready() const noexcept { return false; }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkFixedStep(h.promise());
  }
  void await_resume() const noexcept {}
};

// Checks the predicate once per frame, after Update, and resumes when true.
struct WaitUntil {
  std::function<bool()> predicate;
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const { return predicate && predicate(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    detail::ParkUntil(h.promise(), predicate);
  }
  void await_resume() const noexcept {}
};

// --- tasks ----------------------------------------------------------------

namespace detail {
template <class T>
struct TaskState {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  Waker continuation;
};
template <>
struct TaskState<void> {
  std::exception_ptr error;
  bool done = false;
  Waker continuation;
};
void StartTask(std::coroutine_handle<> h, PromiseBase& promise);
void ReportTaskFailure(std::exception_ptr error) noexcept;
}  // namespace detail

template <class T = void>
class Task {
 public:
  struct promise_base : detail::PromiseBase {
    std::shared_ptr<detail::TaskState<T>> state = std::make_shared<detail::TaskState<T>>();
    std::suspend_always initial_suspend() noexcept { return {}; }
    detail::FinalAwaiter final_suspend() noexcept { return {}; }
    // Publishes the result and wakes the awaiting routine or task, if any.
    void OnFinish() noexcept {
      state->done = true;
      if (this->error) {
        state->error = this->error;
        // Nobody holds the task any more: the failure would go unseen.
        if (!state->continuation && state.use_count() == 1) detail::ReportTaskFailure(this->error);
        this->error = nullptr;
      }
      if (state->continuation) state->continuation.Wake();
    }
  };
  struct promise_value : promise_base {
    template <class V>
    void return_value(V&& v) {
      this->state->value.emplace(std::forward<V>(v));
    }
  };
  struct promise_void : promise_base {
    void return_void() noexcept {}
  };
  struct promise_type : std::conditional_t<std::is_void_v<T>, promise_void, promise_value> {
    Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
  };

  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})), state_(std::move(o.state_)) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
      state_ = std::move(o.state_);
    }
    return *this;
  }
  ~Task() {
    if (handle_) handle_.destroy();  // never started
  }

  // Starts the task detached; the scheduler owns it until it completes.
  void Start() {
    if (!handle_) return;
    auto h = std::exchange(handle_, {});
    detail::StartTask(h, h.promise());
  }
  bool IsDone() const { return state_ && state_->done; }

  // Awaiting starts the task if needed and resumes when it has completed.
  bool await_ready() {
    Start();
    return state_->done;
  }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) {
    state_->continuation = detail::Park(h.promise());
  }
  T await_resume() {
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return std::move(*state_->value);
  }

 private:
  explicit Task(std::coroutine_handle<promise_type> h) : handle_(h), state_(h.promise().state) {}
  std::coroutine_handle<promise_type> handle_;
  std::shared_ptr<detail::TaskState<T>> state_;
};

// Starts a task detached.
template <class T>
void Spawn(Task<T> task) {
  task.Start();
}

}  // namespace engine
