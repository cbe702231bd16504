#pragma once
// Weak references to scene objects and components. A Ref reads as null once
// its target is gone, so a routine or handler that outlives its target can
// tell. Every object and component carries a Lifetime token; the Ref holds a
// weak pointer to it.
#include <memory>
#include <type_traits>

namespace engine {

class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Lifetime(const Lifetime&) : Lifetime() {}  // a copy is a new life
  Lifetime& operator=(const Lifetime&) { return *this; }
  std::weak_ptr<void> Watch() const { return token_; }

 private:
  std::shared_ptr<void> token_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }  // NOLINT: implicit from a live pointer
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : ptr_(other.ptr_), alive_(other.alive_) {}

  void Reset(T* target = nullptr) {
    ptr_ = target;
    alive_ = target ? target->lifetime().Watch() : std::weak_ptr<void>{};
  }
  T* get() const { return alive_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  // True when the Ref was never set (as opposed to set to something now gone).
  bool IsUnset() const { return ptr_ == nullptr; }
  // The pointer as it was set, alive or not; only for identity comparisons.
  T* raw() const { return ptr_; }

 private:
  template <class U>
  friend class Ref;
  T* ptr_ = nullptr;
  std::weak_ptr<void> alive_;
};

}  // namespace engine
