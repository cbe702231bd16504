#pragma once
// Components and behaviours.
//
// A Behaviour is a component with lifecycle hooks. Awake runs once, when its
// object is first active in the hierarchy; OnEnable each time it becomes
// active and enabled; Start once, before the first fixed step or Update after
// that; OnDisable when it stops being so (hiding the object also stops its
// routines); OnDestroy when it is destroyed (if it had woken).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/ref.h"
#include "engine/object/type_info.h"
#include "engine/time/routine.h"

namespace engine {

class GameObject;
class RectTransform;
class Collider2D;
class Behaviour;

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component() = default;

  virtual const TypeInfo& type() const = 0;
  static const TypeInfo& StaticType();
  // This component as a behaviour, or null: lets the frame's loops tell
  // behaviours apart without a cast.
  virtual Behaviour* AsBehaviour() { return nullptr; }

  GameObject& gameObject() const { return *owner_; }
  RectTransform& transform() const;
  const Lifetime& lifetime() const { return life_; }
  const std::string& name() const;
  const std::string& tag() const;

  template <class T>
  T* GetComponent() const;

  template <class Self>
  static void Describe(Fields<Self>&) {}

 private:
  friend class GameObject;
  GameObject* owner_ = nullptr;
  Lifetime life_;
};

class Behaviour : public Component {
 public:
  Behaviour* AsBehaviour() override { return this; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  // Lifecycle.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Trigger contacts with another collider, on both objects' behaviours.
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnTriggerStay2D(Collider2D& /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D& /*other*/) {}

  // Engine systems (animators, skeletal figures) advance here, after the
  // frame's routines and before LateUpdate.
  virtual void AnimationUpdate(float /*dt*/) {}

  // Routines.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(const Coroutine& c);
  void StopAllCoroutines();

  // Scheduled calls: by the name of a declared message (the most derived
  // handler runs), or any callable.
  void Invoke(const std::string& message, float delaySeconds);
  void Invoke(std::function<void()> fn, float delaySeconds, std::string name = {});
  void CancelInvoke();
  void CancelInvoke(const std::string& name);
  bool IsInvoking(const std::string& name) const;
  bool IsInvoking() const;

  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class Runtime;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable ran, OnDisable not yet
  int activeIndex_ = -1;
  std::vector<std::shared_ptr<detail::Fiber>> fibers_;
};

}  // namespace engine
