/*
 * Plays a controller's states on a game object, one layer after another. AnimationUpdate binds the
 * controller if it changed, then StepLayer runs due hooks, takes transitions, advances time while
 * firing events, writes the tracks and runs the update hooks. SwitchTo only records a new state;
 * its exit and enter hooks wait for RunEnterExit. Hooks, event handlers and SetActive may play
 * another state, swap the controller or disable the animator, so a Check against an earlier Guard
 * follows each such call. For the same reason layers are fetched again by index after a callback
 * instead of through a kept reference.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

namespace engine {

namespace {
// Transitions one layer may take in one update; a cycle of exit-time
// transitions that take no time ends here instead of spinning.
constexpr int kMaxHopsPerUpdate = 8;
// Slack for times built up by adding frames, in seconds when matching events and in cycles when
// matching exit times.
constexpr double kEpsilon = 1e-9;
}  // namespace

// An entry is pending while serial and enteredSerial differ; RunEnterExit makes them equal. Guards
// compare serial to notice that the layer was switched, even back to the same state.
struct Animator::Layer {
  int index = 0;  // in the controller's layers
  int state = -1;
  double time = 0;           // seconds into the state at its own speed; grows past the length
  bool fresh = true;         // not advanced since entered: events at the start time still fire
  std::uint32_t serial = 0;  // bumps on every entry
  std::uint32_t enteredSerial = 0;  // the entry whose enter hooks ran (0: none)
  int exitState = -1;               // a state whose exit hooks are due
  float exitNormalizedTime = 0;
  std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  std::vector<Ref<GameObject>> targets;  // per track of the current state, found on first use
  std::vector<bool> missing;             // per track: looked for and not found since entry
};

Animator::Animator() = default;
Animator::~Animator() = default;

// The key decides what counts as a repeat, not the message: "play:Run" covers both a missing layer
// and a missing state, so only the first of them is logged.
void Animator::WarnOnce(const std::string& key, const std::string& message) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warning("Animator on \"" + gameObject().Path() + "\": " + message);
}

// Comparing pointers catches code that assigns the controller field directly. Const getters call
// this too, hence the cast.
void Animator::BindIfNeeded() const {
  if (bound_ != controller.get()) const_cast<Animator*>(this)->Bind();
}

// Rebuilds the layers and parameter values for the current controller. Raising generation_ first
// makes every Guard taken earlier answer StopAll.
void Animator::Bind() {
  ++generation_;
  // A hook may swap the controller while it runs: what it runs on is freed
  // at the next update, not under its feet.
  for (Layer& l : layers_) retiredLayers_.push_back(std::move(l));
  // The old controller is kept as well, because a running step still holds references to its
  // states and transitions.
  if (boundHold_) retiredControllers_.push_back(boundHold_);
  bound_ = controller.get();
  boundHold_ = controller;
  layers_.clear();
  values_.clear();
  if (!bound_) return;
  layers_.resize(bound_->layers().size());
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    const AnimatorLayer& data = bound_->layers()[li];
    Layer& l = layers_[li];
    l.index = static_cast<int>(li);
    // Behaviour objects are created per animator, layer and state, so animators sharing a
    // controller do not share them.
    l.behaviours.resize(data.states.size());
    for (std::size_t s = 0; s < data.states.size(); ++s)
      for (const std::string& name : data.states[s].behaviours)
        if (auto b = StateBehaviourRegistry::Create(name)) l.behaviours[s].push_back(std::move(b));
  }
  ResetToDefaults();
}

// Binds even when the same controller is passed, which restarts it from its defaults.
void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller = std::move(c);
  Bind();
}

// Puts the parameters back to their defaults and each layer at the start of its default state. The
// enter hooks run at the next step, since serial is raised past the zeroed enteredSerial.
void Animator::ResetToDefaults() {
  if (!bound_) return;
  values_.assign(bound_->parameters().size(), 0.0);
  for (std::size_t i = 0; i < values_.size(); ++i) values_[i] = bound_->parameters()[i].defaultValue;
  for (std::size_t li = 0; li < layers_.size(); ++li) {
    Layer& l = layers_[li];
    l.enteredSerial = 0;  // start over: no exit hooks for what played before
    l.exitState = -1;
    SwitchTo(l, bound_->layers()[li].defaultState, 0);
  }
}

void Animator::SwitchTo(Layer& l, int state, float normalizedTime) {
  const AnimatorState& st = bound_->layers()[l.index].states[state];
  // Only a state whose enter hooks ran is owed exit hooks. If A is playing and B then C are played
  // before the next update, exitState stays A and B gets neither hook. A new layer has both
  // serials at 0, so the state test is needed to tell that nothing played yet.
  if (l.state >= 0 && l.enteredSerial == l.serial) {
    l.exitState = l.state;
    // Must come before state and time are overwritten, as InfoOf reads both.
    l.exitNormalizedTime = InfoOf(l).normalizedTime();
  }
  l.state = state;
  // The start is given as a fraction of the length: 0.25 in a 2 second state starts at 0.5
  // seconds. Negative values start at 0.
  l.time = std::max(0.0f, normalizedTime) * static_cast<double>(st.length);
  l.fresh = true;
  ++l.serial;
  // Targets are forgotten on every entry, so an object that was missing last time is looked for
  // again.
  l.targets.assign(st.tracks.size(), Ref<GameObject>());
  l.missing.assign(st.tracks.size(), false);
}

// Needs a bound controller and an entered or pending state. The time is not wrapped: 5 seconds
// into a looping 2 second state gives 2.5. The parser guarantees a length above 0.
AnimatorStateInfo Animator::InfoOf(const Layer& l) const {
  const AnimatorState& st = bound_->layers()[l.index].states[l.state];
  return AnimatorStateInfo(&st, static_cast<float>(l.time / st.length));
}

Animator::Guard Animator::GuardOf(int layer) const { return {layer, layers_[layer].serial, generation_}; }

// The generation is compared first because after a rebind layers_ may be shorter and g.layer out
// of range.
Animator::Flow Animator::Check(const Guard& g) const {
  if (generation_ != g.generation || !isActiveAndEnabled()) return Flow::StopAll;
  if (layers_[g.layer].serial != g.serial) return Flow::StopLayer;
  return Flow::Continue;
}

// --- parameters ----------------------------------------------------------

int Animator::ParameterOf(std::string_view name, AnimatorParameterType type) const {
  // Gives the index into values_, or -1 for no controller, an unknown name or another type;
  // setters then do nothing and getters return zero or false. The last two faults share the name
  // as their key, so one warning covers both.
  BindIfNeeded();
  if (!bound_) {
    WarnOnce("", "no controller to take parameter \"" + std::string(name) + "\"");
    return -1;
  }
  const int p = bound_->FindParameter(name);
  if (p < 0) {
    WarnOnce(std::string(name), "no parameter \"" + std::string(name) + "\" in " + bound_->name());
    return -1;
  }
  if (bound_->parameters()[p].type != type) {
    WarnOnce(std::string(name), "parameter \"" + std::string(name) + "\" is of another type");
    return -1;
  }
  return p;
}

// The trigger stays set across updates until a transition conditioned on it is taken, ResetTrigger
// clears it or the animator returns to its defaults.
void Animator::SetTrigger(std::string_view name) {
  if (int p = ParameterOf(name, AnimatorParameterType::Trigger); p >= 0) values_[p] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int p = ParameterOf(name, AnimatorParameterType::Trigger); p >= 0) values_[p] = 0;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int p = ParameterOf(name, AnimatorParameterType::Int); p >= 0) values_[p] = value;
}
int Animator::GetInteger(std::string_view name) const {
  const int p = ParameterOf(name, AnimatorParameterType::Int);
  return p >= 0 ? static_cast<int>(values_[p]) : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int p = ParameterOf(name, AnimatorParameterType::Float); p >= 0) values_[p] = value;
}
float Animator::GetFloat(std::string_view name) const {
  const int p = ParameterOf(name, AnimatorParameterType::Float);
  return p >= 0 ? static_cast<float>(values_[p]) : 0.0f;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int p = ParameterOf(name, AnimatorParameterType::Bool); p >= 0) values_[p] = value ? 1 : 0;
}
bool Animator::GetBool(std::string_view name) const {
  const int p = ParameterOf(name, AnimatorParameterType::Bool);
  return p >= 0 && values_[p] != 0;
}
// Accepts a parameter of any type and never warns, so it can be used to probe before setting.
bool Animator::HasParameter(std::string_view name) const { return controller && controller->FindParameter(name) >= 0; }

// --- states --------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  // The switch is recorded at once, while hooks and tracks follow at the layer's next step.
  // Playing the current state again restarts it, with its exit hooks and then its enter hooks.
  BindIfNeeded();
  if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) {
    WarnOnce("play:" + std::string(stateName), "cannot play \"" + std::string(stateName) + "\": no such layer " +
                                                   std::to_string(layer));
    return;
  }
  const int s = bound_->layers()[layer].FindState(stateName);
  if (s < 0) {
    WarnOnce("play:" + std::string(stateName),
             "no state \"" + std::string(stateName) + "\" in layer " + std::to_string(layer) + " of " + bound_->name());
    return;
  }
  SwitchTo(layers_[layer], s, normalizedTime);
}

bool Animator::HasState(std::string_view stateName, int layer) const {
  if (!controller || layer < 0 || layer >= static_cast<int>(controller->layers().size())) return false;
  return controller->layers()[layer].FindState(stateName) >= 0;
}

// After Play this already describes the new state, even before its enter hooks ran. An invalid
// layer or no controller gives a default info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  BindIfNeeded();
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  return InfoOf(layers_[layer]);
}

int Animator::layerCount() const { return controller ? static_cast<int>(controller->layers().size()) : 0; }

// --- lifecycle -----------------------------------------------------------

void Animator::Awake() { BindIfNeeded(); }

void Animator::OnDisable() {
  // If the controller field was changed meanwhile, the reset is skipped because the coming Bind
  // starts over anyway.
  if (!keepStateOnDisable && bound_ == controller.get()) ResetToDefaults();
}

void Animator::AnimationUpdate(float dt) {
  retiredLayers_.clear();
  retiredControllers_.clear();
  if (!enabled()) return;
  BindIfNeeded();
  if (!bound_) return;
  const std::uint64_t generation = generation_;
  // Layers step in order, so where two animate the same property the later one wins. StopLayer
  // ends only that layer's step; the next one still runs.
  for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
    if (StepLayer(li, dt) == Flow::StopAll || generation != generation_) return;
  }
}

// --- one layer's update --------------------------------------------------

Animator::Flow Animator::RunEnterExit(int li) {
  // Each round serves one entry, and a hook that plays another state causes another round. When
  // the rounds run out, the last entry stays pending for the next call.
  for (int round = 0; round < kMaxHopsPerUpdate; ++round) {
    Layer& l = layers_[li];
    if (l.enteredSerial == l.serial) return Flow::Continue;
    const Guard g = GuardOf(li);
    if (l.exitState >= 0) {
      const int s = l.exitState;
      const AnimatorStateInfo info(&bound_->layers()[li].states[s], l.exitNormalizedTime);
      // Cleared before the hooks run, so that if one of them plays another state the next round
      // does not run the exit hooks twice. The remaining exit hooks of this state still run.
      l.exitState = -1;
      for (std::size_t i = 0; i < layers_[li].behaviours[s].size(); ++i) {
        layers_[li].behaviours[s][i]->OnStateExit(*this, info, li);
        if (Flow f = Check(g); f == Flow::StopAll) return f;
      }
      if (layers_[li].serial != g.serial) continue;  // an exit hook played another state
    }
    // Marked as entered before the hooks run: a state played from an enter hook then finds this
    // one entered and records its exit.
    layers_[li].enteredSerial = g.serial;
    const int s = layers_[li].state;
    for (std::size_t i = 0; i < layers_[li].behaviours[s].size(); ++i) {
      layers_[li].behaviours[s][i]->OnStateEnter(*this, InfoOf(layers_[li]), li);
      if (Flow f = Check(g); f == Flow::StopAll) return f;
      if (layers_[li].serial != g.serial) break;  // an enter hook played another state
    }
  }
  return Flow::Continue;
}

// All conditions must hold. An empty list holds, which lets a transition depend on its exit time
// alone.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const double v = values_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case AnimatorCondition::Mode::If: ok = v != 0; break;
      case AnimatorCondition::Mode::IfNot: ok = v == 0; break;
      case AnimatorCondition::Mode::Equals: ok = v == c.threshold; break;
      case AnimatorCondition::Mode::NotEquals: ok = v != c.threshold; break;
      case AnimatorCondition::Mode::Greater: ok = v > c.threshold; break;
      case AnimatorCondition::Mode::Less: ok = v < c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Any-state transitions come before the state's own, each in listed order. Those with an exit time
// are left to StepLayer, which knows the time span.
const AnimatorTransition* Animator::ReadyConditionTransition(const Layer& l) const {
  const AnimatorLayer& data = bound_->layers()[l.index];
  for (const AnimatorTransition& t : data.anyState) {
    // Without this, a condition that stays true would restart the target state at every check.
    if (t.to == l.state && !t.canTransitionToSelf) continue;
    if (ConditionsHold(t)) return &t;
  }
  for (const AnimatorTransition& t : data.states[l.state].transitions)
    if (!t.hasExitTime && ConditionsHold(t)) return &t;
  return nullptr;
}

Animator::Flow Animator::TakeTransition(int li, const AnimatorTransition& t) {
  // Only the triggers of the transition taken are used up. This happens before the hooks, so a
  // trigger set by a hook survives for the next transition.
  for (const AnimatorCondition& c : t.conditions)
    if (bound_->parameters()[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0;
  SwitchTo(layers_[li], t.to, 0);
  return RunEnterExit(li);
}

namespace {
// The state time in [t0, t1] at which an exit-time transition may go: a
// looping state with an exit time below 1 offers it once per cycle, at that
// fraction of the cycle; otherwise it is offered from the exit time on.
bool ExitPoint(const AnimatorState& st, double exitTime, double t0, double t1, bool includeStart, double& at) {
  const double L = st.length;
  const double n0 = t0 / L, n1 = t1 / L;
  if (st.loop && exitTime < 1) {
    // Picks the cycle of the next offer. With length 2, exit time 0.75 and a step from 1.6 to 3.6
    // seconds, n0 is 0.8 and n1 is 1.8: floor(0.05) + 1 gives k = 1, so the exit is at 1.75
    // cycles, or 3.5 seconds. A state just entered may leave at its very start point, hence ceil.
    double k = includeStart ? std::ceil(n0 - exitTime - kEpsilon) : std::floor(n0 - exitTime + kEpsilon) + 1;
    k = std::max(k, 0.0);
    const double n = k + exitTime;
    if (n > n1 + kEpsilon) return false;
    // The slack can put the point just before t0; time must not run backwards.
    at = std::max(t0, n * L);
    return true;
  }
  // Once the exit time has passed, the transition stays on offer, so a condition that turns true
  // later is followed at once.
  if (n0 + kEpsilon >= exitTime) {
    at = t0;
    return true;
  }
  if (exitTime > n1 + kEpsilon) return false;
  at = exitTime * L;
  return true;
}
}  // namespace

Animator::Flow Animator::StepLayer(int li, float dt) {
  if (Flow f = RunEnterExit(li); f != Flow::Continue) return f;
  // The frame time still to be spent, before the state's own speed is applied. A negative speed
  // stands still.
  double real = static_cast<double>(dt) * std::max(0.0f, speed);

  for (int hop = 0; hop <= kMaxHopsPerUpdate; ++hop) {
    // Reaching the limit ends only the transitions; the tracks and update hooks of the state
    // reached still run.
    if (hop == kMaxHopsPerUpdate) {
      WarnOnce("hops", "more than " + std::to_string(kMaxHopsPerUpdate) + " transitions in one update in " +
                           bound_->name());
      break;
    }
    Layer& l = layers_[li];
    // Tested before time advances, so the old state uses none of the frame and the new one gets
    // all that is left.
    if (const AnimatorTransition* t = ReadyConditionTransition(l)) {
      if (Flow f = TakeTransition(li, *t); f != Flow::Continue) return f;
      continue;
    }
    const AnimatorState& st = bound_->layers()[li].states[l.state];
    const double t0 = l.time;
    const double t1 = t0 + real * st.speed;
    const bool includeStart = l.fresh;

    // The earliest exit-time transition whose conditions hold; ties go to the first listed.
    const AnimatorTransition* exit = nullptr;
    double stop = t1;
    for (const AnimatorTransition& t : st.transitions) {
      double at = 0;
      if (t.hasExitTime && ConditionsHold(t) && ExitPoint(st, t.exitTime, t0, t1, includeStart, at) &&
          (!exit || at < stop)) {
        exit = &t;
        stop = at;
      }
    }

    // Must be cleared before events fire: a handler may play another state, whose fresh flag has
    // to stay set.
    l.fresh = false;
    // If a handler plays another state, this layer stops here and the new state starts moving at
    // the next update.
    if (Flow f = FireEvents(li, t0, stop, includeStart); f != Flow::Continue) return f;
    // FireEvents leaves the time at the last event fired, so it is moved on to the end of the
    // step.
    layers_[li].time = stop;
    if (!exit) break;
    // Hand the rest of the frame to the next state, so chains keep their cadence.
    if (st.speed > 0) real = std::max(0.0, real - (stop - t0) / st.speed);
    if (Flow f = TakeTransition(li, *exit); f != Flow::Continue) return f;
  }

  // Tracks are written once, for the state the layer ends in, so states passed through on the way
  // are not shown. Update hooks come later and can override them.
  if (Flow f = ApplyTracks(li); f != Flow::Continue) return f;
  const Guard g = GuardOf(li);
  const int s = layers_[li].state;
  for (std::size_t i = 0; i < layers_[li].behaviours[s].size(); ++i) {
    layers_[li].behaviours[s][i]->OnStateUpdate(*this, InfoOf(layers_[li]), li);
    if (Flow f = Check(g); f != Flow::Continue) return f;
  }
  return Flow::Continue;
}

// Fires the events after from up to and including to, and those at from only for a fresh state.
// Steps share their end points, so this keeps an event on the border from firing twice.
Animator::Flow Animator::FireEvents(int li, double from, double to, bool includeFrom) {
  const Layer& l = layers_[li];
  const AnimatorState& st = bound_->layers()[li].states[l.state];
  if (st.events.empty() || to < from) return Flow::Continue;
  const Guard g = GuardOf(li);
  auto fire = [&](double at, const AnimationEventData& e) {
    layers_[li].time = at;  // handlers reading the state info see the event's moment
    if (!gameObject().SendMessage(e.function, e.argument))
      WarnOnce("event:" + e.function, "no behaviour takes the event \"" + e.function + "\" of state \"" + st.name + "\"");
    return Check(g);
  };
  auto inWindow = [&](double at) {
    return (includeFrom ? at >= from - kEpsilon : at > from + kEpsilon) && at <= to + kEpsilon;
  };
  if (!st.loop) {
    for (const AnimationEventData& e : st.events)
      if (inWindow(e.time))
        if (Flow f = fire(e.time, e); f != Flow::Continue) return f;
    return Flow::Continue;
  }
  const double L = st.length;
  // Each cycle touched by the step is tried. With length 1, a step from 0.8 to 2.1 and an event at
  // 0.5, k runs from 0 to 2 and only 1.5 lies in the window. The parser sorts events by time, so
  // handlers run in order.
  const double kFrom = std::floor(from / L), kTo = std::floor((to + kEpsilon) / L);
  for (double k = kFrom; k <= kTo; ++k)
    for (const AnimationEventData& e : st.events) {
      const double at = k * L + e.time;
      if (inWindow(at))
        if (Flow f = fire(at, e); f != Flow::Continue) return f;
    }
  return Flow::Continue;
}

Animator::Flow Animator::ApplyTracks(int li) {
  const AnimatorState& st = bound_->layers()[li].states[layers_[li].state];
  if (st.tracks.empty()) return Flow::Continue;
  const Guard g = GuardOf(li);
  const double t = layers_[li].time;
  // A looping state wraps, so 5 seconds into a length of 2 samples at 1; any other state holds its
  // last pose.
  const float local = static_cast<float>(st.loop ? std::fmod(t, static_cast<double>(st.length))
                                                 : std::min(t, static_cast<double>(st.length)));
  for (std::size_t i = 0; i < st.tracks.size(); ++i) {
    const PropertyTrack& track = st.tracks[i];
    Ref<GameObject>& target = layers_[li].targets[i];
    if (!target) {
      // Spares a search at every update; the flag is cleared when a state is entered again.
      if (layers_[li].missing[i]) continue;
      target = track.path.empty() ? &gameObject() : gameObject().Find(track.path);
      if (!target) {
        layers_[li].missing[i] = true;
        WarnOnce("path:" + track.path, "state \"" + st.name + "\" animates \"" + track.path + "\", which is missing");
        continue;
      }
    }
    GameObject& o = *target;
    RectTransform& rt = o.transform();
    const float v = track.Sample(local);
    switch (track.property) {
      case PropertyTrack::Property::X: rt.anchoredPosition.x = v; break;
      case PropertyTrack::Property::Y: rt.anchoredPosition.y = v; break;
      case PropertyTrack::Property::ScaleX: rt.localScale.x = v; break;
      case PropertyTrack::Property::ScaleY: rt.localScale.y = v; break;
      case PropertyTrack::Property::Scale: rt.localScale = {v, v}; break;
      case PropertyTrack::Property::Rotation: rt.localRotation = v; break;
      case PropertyTrack::Property::Opacity:
        // A CanvasGroup takes precedence over a Graphic on the same object; with neither, the
        // track has no effect.
        if (auto* group = o.GetComponent<CanvasGroup>())
          group->alpha = v;
        else if (auto* graphic = o.GetComponent<Graphic>())
          graphic->color.a = v;
        break;
      case PropertyTrack::Property::Fill:
        if (auto* image = o.GetComponent<Image>()) image->SetFillAmount(v);
        break;
      case PropertyTrack::Property::Active:
        // Set only on a change. Switching objects can disable this animator, whose OnDisable may
        // reset the layer and its targets, so the loop must not go on unchecked.
        if (o.activeSelf() != (v >= 0.5f)) {
          o.SetActive(v >= 0.5f);
          if (Flow f = Check(g); f != Flow::Continue) return f;
        }
        break;
    }
  }
  return Flow::Continue;
}

}  // namespace engine
