#pragma once
// The Animator plays a controller on its object: per layer one current state,
// advanced once a frame in AnimationUpdate. While a state plays its property
// tracks are written to their targets every frame, its events send their
// messages to the object's behaviours as their times are crossed, and its
// state behaviours hear enter, update and exit. Transitions are instant.
//
// A disabled animator (switched off, or its object hidden) does not advance.
// Unless keepStateOnDisable is set, disabling returns every layer to its
// default state and every parameter to its default, so showing the object
// again starts its animation from the beginning; a Play or a parameter set
// while it is disabled takes effect when it is enabled again.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/anim/state_machine_behaviour.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"

namespace engine {

class Animator : public Behaviour {
  ENGINE_COMPONENT(Animator)
 public:
  std::shared_ptr<const AnimatorController> controller;
  float speed = 1;  // multiplies every state's speed
  bool keepStateOnDisable = false;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("controller", &Animator::controller);
    f("speed", &Animator::speed);
    f("keepStateOnDisable", &Animator::keepStateOnDisable);
  }

  Animator();
  ~Animator() override;

  // Replaces the controller; every layer restarts at its default state and
  // the parameters take their defaults.
  void SetController(std::shared_ptr<const AnimatorController> c);

  // Switches the layer to the state at once (its state info shows it right
  // away); its enter hooks and the events at its start run in the next
  // update. Playing the current state restarts it. An unknown state is
  // logged and ignored.
  void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0);
  bool HasState(std::string_view stateName, int layer = 0) const;

  // Parameters. A trigger stays set until a transition uses it or it is reset.
  // Setting an unknown parameter or one of another type is logged and ignored.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  bool HasParameter(std::string_view name) const;

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  int layerCount() const;

  void Awake() override;
  void OnDisable() override;
  void AnimationUpdate(float dt) override;

 private:
  struct Layer;
  enum class Flow { Continue, StopLayer, StopAll };
  // What a callback may have changed: the animator's controller or activity
  // (stop everything) or the layer's state (stop this layer).
  struct Guard {
    int layer;
    std::uint32_t serial;
    std::uint64_t generation;
  };

  void BindIfNeeded() const;
  void Bind();
  void ResetToDefaults();
  void SwitchTo(Layer& l, int state, float normalizedTime);
  Flow RunEnterExit(int layer);
  Flow StepLayer(int layer, float dt);
  Flow TakeTransition(int layer, const AnimatorTransition& t);
  const AnimatorTransition* ReadyConditionTransition(const Layer& l) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  Flow FireEvents(int layer, double from, double to, bool includeFrom);
  Flow ApplyTracks(int layer);
  Flow Check(const Guard& g) const;
  Guard GuardOf(int layer) const;
  int ParameterOf(std::string_view name, AnimatorParameterType type) const;
  AnimatorStateInfo InfoOf(const Layer& l) const;
  void WarnOnce(const std::string& key, const std::string& message) const;

  std::vector<Layer> layers_;
  std::vector<double> values_;  // per parameter; bools and triggers as 0 / 1
  const AnimatorController* bound_ = nullptr;
  std::shared_ptr<const AnimatorController> boundHold_;  // keeps bound_ alive while the field changes
  std::uint64_t generation_ = 0;  // bumps on every bind
  mutable std::vector<std::string> warned_;
  std::vector<Layer> retiredLayers_;
  std::vector<std::shared_ptr<const AnimatorController>> retiredControllers_;
};

}  // namespace engine
