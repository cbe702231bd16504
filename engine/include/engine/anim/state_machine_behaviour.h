#pragma once
// State behaviours: small script objects attached to animator states by name
// in the controller file. They are not components: each Animator creates its
// own instances of the behaviours of its controller's states when it binds the
// controller, and calls them as its states are entered, updated and left.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"

namespace engine {

class Animator;

// What a layer is playing. Taken by value; it points into the controller, so
// it stays valid while the controller lives (loaded controllers live as long
// as their cache).
class AnimatorStateInfo {
 public:
  AnimatorStateInfo() = default;
  AnimatorStateInfo(const AnimatorState* state, float normalizedTime) : state_(state), normalizedTime_(normalizedTime) {}

  bool IsName(std::string_view name) const { return state_ && state_->name == name; }
  bool IsTag(std::string_view tag) const { return state_ && state_->tag == tag; }
  // Empty when nothing plays.
  std::string_view name() const { return state_ ? std::string_view(state_->name) : std::string_view(); }
  std::string_view tag() const { return state_ ? std::string_view(state_->tag) : std::string_view(); }
  // Seconds of one cycle at the state's speed (0 when nothing plays).
  float length() const { return state_ ? state_->length / (state_->speed != 0 ? state_->speed : 1) : 0; }
  float speed() const { return state_ ? state_->speed : 0; }
  bool loop() const { return state_ && state_->loop; }
  // Cycles played: 0..1 over the first, past 1 as a looping state goes round
  // (2.25 is a quarter into the third cycle); a state that does not loop keeps
  // counting past 1 while it holds its last frame.
  float normalizedTime() const { return normalizedTime_; }
  bool valid() const { return state_ != nullptr; }

 private:
  const AnimatorState* state_ = nullptr;
  float normalizedTime_ = 0;
};

class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;
  // In the animator's update that enters the state, before it advances.
  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
  // In every animator update while the state plays, after it advanced.
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
  // When the layer leaves the state (by a transition or Play).
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layer*/) {}
};

// State behaviour types by the name controller files use.
class StateBehaviourRegistry {
 public:
  using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  static void Add(const std::string& name, Factory make);
  template <class T>
  static void Add(const std::string& name) {
    Add(name, [] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
  }
  static bool Has(const std::string& name);
  // Null for an unknown name.
  static std::unique_ptr<StateMachineBehaviour> Create(const std::string& name);
};

}  // namespace engine
