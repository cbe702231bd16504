/*
 * Owns the scheduler, physics, input and scene and runs them in a fixed order each frame.
 * Behaviours enter active_ when enabled, get Start once, and only then receive updates through
 * ForEachActive. Runtimes nest on a thread: the constructor makes itself current and the
 * destructor brings back the previous one, so they must be destroyed in reverse order of creation.
 * Time and Screen answer from the current runtime, or with defaults when there is none.
 */
#include "engine/runtime.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/net/http.h"
#include "engine/object/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "engine/services/push.h"
#include "engine/time/scheduler.h"

namespace engine {

namespace {
thread_local Runtime* g_current = nullptr;
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options) : services_(std::move(options.services)) {
  previous_ = g_current;
  g_current = this;
  previousServices_ = &Services::Current();
  Services::Install(&services_);
  scheduler_ = std::make_unique<Scheduler>();
  Scheduler::Install(scheduler_.get());
  physics_ = std::make_unique<Physics2D>();
  input_ = std::make_unique<Input>();
  // The null versions let Frame call the renderer and audio device without checking for them.
  renderer_ = options.renderer ? options.renderer : std::make_shared<NullRenderer>();
  audio_ = options.audio ? options.audio : std::make_shared<NullAudioDevice>();
  scene_ = std::make_unique<Scene>(this);
  scene_->SetScreenSize(options.screen);
}

Runtime::~Runtime() {
  scene_.reset();  // behaviours see OnDisable / OnDestroy while everything still exists
  physics_.reset();
  scheduler_.reset();
  Scheduler::Install(previous_ ? &previous_->scheduler() : nullptr);
  Services::Install(previous_ ? &previous_->services_ : nullptr);
  g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

void Runtime::SetScreenSize(Vec2 pixels) { scene_->SetScreenSize(pixels); }
Vec2 Runtime::screenSize() const { return scene_->screenSize(); }

void Runtime::OnBehaviourEnabled(Behaviour& b) {
  // Remembering the slot lets OnBehaviourDisabled clear it without a search.
  b.activeIndex_ = static_cast<int>(active_.size());
  active_.push_back(&b);
  if (!b.started_) pendingStart_.emplace_back(&b);
}

void Runtime::OnBehaviourDisabled(Behaviour& b) {
  // The slot is emptied rather than erased, because a running pass relies on the positions of the
  // others. Comparing the pointer makes sure only the behaviour's own slot is cleared.
  if (b.activeIndex_ >= 0 && b.activeIndex_ < static_cast<int>(active_.size()) && active_[b.activeIndex_] == &b)
    active_[b.activeIndex_] = nullptr;
  b.activeIndex_ = -1;
}

template <class Fn>
void Runtime::ForEachActive(Fn&& fn) {
  // Behaviours enabled during the pass wait for the next one; disabled ones
  // leave a hole that is closed afterwards.
  const std::size_t n = active_.size();
  // Passes can nest when a callback starts another one. Only the outermost closes the holes, since
  // moving entries would make an outer loop skip some.
  ++iterating_;
  for (std::size_t i = 0; i < n; ++i) {
    Behaviour* b = active_[i];
    if (!b || !b->started_) continue;
    // Caught per behaviour, so one that throws does not keep the rest from running.
    try {
      fn(*b);
    } catch (const std::exception& e) {
      Log::Exception(std::string("Uncaught exception in ") + b->type().name + ": " + e.what());
    }
  }
  if (--iterating_ > 0) return;
  std::size_t w = 0;
  // For example, A, hole, C becomes A, C, and C's index changes from 2 to 1.
  for (std::size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i]) continue;
    active_[i]->activeIndex_ = static_cast<int>(w);
    active_[w++] = active_[i];
  }
  active_.resize(w);
}

void Runtime::RunPendingStarts() {
  // The size is read anew each time, so behaviours enabled by a Start are started in this same
  // pass.
  for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i].get();
    // A disabled behaviour is dropped from the queue here; enabling it again queues it once more,
    // as started_ is still false.
    if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
    // Set before the call, so a Start that throws is not tried again.
    b->started_ = true;
    try {
      b->Start();
    } catch (const std::exception& e) {
      Log::Exception(std::string("Uncaught exception in ") + b->type().name + "::Start: " + e.what());
    }
  }
  pendingStart_.clear();
}

void Runtime::FixedStepOnce() {
  inFixed_ = true;
  fixedTime_ += kFixedDelta;
  // During the step the scheduler follows the fixed clock; Frame sets it back to frame time after
  // the last step.
  scheduler_->SetTime(fixedTime_);
  RunPendingStarts();
  ForEachActive([](Behaviour& b) { b.FixedUpdate(); });
  physics_->Step();
  scheduler_->RunFixedStep(fixedTime_);
  inFixed_ = false;
}

void Runtime::Frame(double dt) {
  // Negative time counts as none, so time_ never runs backwards.
  if (dt < 0) dt = 0;
  ++frameCount_;
  dt_ = dt;
  time_ += dt;
  scheduler_->SetTime(time_);

  // Input and outside events.
  if (services_.http) services_.http->Poll();
  if (services_.push) services_.push->Update(time_);
  input_->ProcessFrame(*scene_);
  // From here the frame's logic moves things: the draw list is built anew
  // when the renderer (or the next frame's first pointer event) asks for it.
  scene_->InvalidateDrawList();
  RunPendingStarts();

  // Fixed steps: as many as the elapsed time holds.
  fixedAccumulator_ += dt;
  // With a step of 0.02, a frame of 0.05 runs two and carries 0.01 over. The margin lets a
  // remainder that rounding left just short count as a full step.
  while (fixedAccumulator_ + 1e-9 >= kFixedDelta) {
    fixedAccumulator_ -= kFixedDelta;
    FixedStepOnce();
  }
  scheduler_->SetTime(time_);

  // Fixed steps may have enabled new behaviours; starting them now lets them take part in this
  // frame's Update.
  RunPendingStarts();
  ForEachActive([](Behaviour& b) { b.Update(); });
  scheduler_->RunFrame(time_);
  const float fdt = static_cast<float>(dt);
  ForEachActive([fdt](Behaviour& b) { b.AnimationUpdate(fdt); });
  ForEachActive([](Behaviour& b) { b.LateUpdate(); });
  audio_->Update(dt);
  renderer_->Render(*scene_);
  scheduler_->RunEndOfFrame();
  // Comes last, so objects queued for destruction during the frame are still there for rendering
  // and the end-of-frame work.
  scene_->ProcessDestroyQueue();
}

void Runtime::KeepAwake(double seconds) {
  // Just past the asked-for moment: a frame exactly at it is still awake.
  const double through = time_ + std::max(0.0, seconds);
  // Taking the maximum means a shorter request never cuts a longer one: at time 10, asking for 5
  // and then 2 keeps it awake through 15.
  awakeUntil_ = std::max(awakeUntil_, std::nextafter(through, std::numeric_limits<double>::infinity()));
}

void Runtime::NotifyPause(bool paused) {
  scene_->InvalidateDrawList();
  ForEachActive([paused](Behaviour& b) { b.OnApplicationPause(paused); });
  // Flushed after the callbacks, so events they record are included.
  if (paused && services_.analytics) services_.analytics->Flush();
}

void Runtime::NotifyQuit() {
  scene_->InvalidateDrawList();
  ForEachActive([](Behaviour& b) { b.OnApplicationQuit(); });
  if (services_.analytics) services_.analytics->Flush();
}

double Time::time() {
  Runtime* r = Runtime::Current();
  return r ? r->time() : 0;
}
float Time::deltaTime() {
  Runtime* r = Runtime::Current();
  return r ? r->deltaTime() : 0;
}
std::uint64_t Time::frameCount() {
  Runtime* r = Runtime::Current();
  return r ? r->frameCount() : 0;
}
float Screen::width() {
  Runtime* r = Runtime::Current();
  // The defaults, 720 by 1280, apply only when the thread has no runtime.
  return r ? r->screenSize().x : 720;
}
void Screen::KeepAwake(double seconds) {
  if (Runtime* r = Runtime::Current()) r->KeepAwake(seconds);
}
float Screen::height() {
  Runtime* r = Runtime::Current();
  return r ? r->screenSize().y : 1280;
}

}  // namespace engine
