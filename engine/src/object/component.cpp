/*
 * Turns a behaviour on and off and gives it coroutines and delayed calls. SetEnabled stores the
 * flag and, in an active object, lets the GameObject set live_ and run the hooks; StartCoroutine
 * refuses to start anything while live_ is false. Fibers are kept in fibers_ so they can be
 * stopped together, while delayed calls go to the current Scheduler, keyed by this behaviour.
 */
#include "engine/object/component.h"

#include "engine/core/log.h"
#include "engine/object/game_object.h"
#include "engine/time/scheduler.h"

namespace engine {

const TypeInfo& Component::StaticType() {
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "Component";
    return t;
  }();
  return info;
}

void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  GameObject& go = gameObject();
  go.Changed();
  // In an inactive object only the flag changes; RefreshActive reads it once the object becomes
  // active.
  if (!go.activeInHierarchy()) return;
  if (e)
    go.EnableBehaviour(*this);
  else
    go.DisableBehaviour(*this);
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && live_; }

Coroutine Behaviour::StartCoroutine(Routine routine) {
  if (!live_) {
    Log::Warning("Coroutine not started: " + name() + " is inactive");
    return {};
  }
  // Drops ended fibers here, so the list does not grow with each routine ever started.
  std::erase_if(fibers_, [](const std::shared_ptr<detail::Fiber>& f) { return !f->handle || f->finished; });
  // Registered before it first runs, so a routine can stop itself at once.
  Scheduler& s = Scheduler::Current();
  auto h = routine.Release();
  if (!h) return {};
  auto f = s.Adopt(h, h.promise());
  fibers_.push_back(f);
  s.Resume(f);
  return Coroutine(f);
}

void Behaviour::StopCoroutine(const Coroutine& c) {
  if (auto f = c.fiber().lock()) Scheduler::Current().Stop(f);
}

void Behaviour::StopAllCoroutines() {
  // Moved out first: a Stop that leads back here finds an empty list, and the fibers in this loop
  // stay owned until it ends.
  auto fibers = std::move(fibers_);
  fibers_.clear();
  for (auto& f : fibers) Scheduler::Current().Stop(f);
}

void Behaviour::Invoke(const std::string& message, float delaySeconds) {
  const MessageInfo* m = type().FindMessage(message);
  if (!m) {
    Log::Error("Invoke: " + type().name + " has no message " + message);
    return;
  }
  auto call = m->call;
  Invoke([this, call] { call(this, MessageArg{}); }, delaySeconds, message);
}

void Behaviour::Invoke(std::function<void()> fn, float delaySeconds, std::string name) {
  Scheduler::Current().Invoke(this, lifetime().Watch(), std::move(name), std::move(fn), delaySeconds);
}

void Behaviour::CancelInvoke() { Scheduler::Current().CancelInvokes(this); }
void Behaviour::CancelInvoke(const std::string& name) { Scheduler::Current().CancelInvokes(this, &name); }
bool Behaviour::IsInvoking(const std::string& name) const { return Scheduler::Current().IsInvoking(this, &name); }
bool Behaviour::IsInvoking() const { return Scheduler::Current().IsInvoking(this); }

}  // namespace engine
