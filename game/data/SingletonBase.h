#pragma once
// Base of every data store: one lazily created instance per thread.
//
// The first Instance() call on a thread default-constructs a T and keeps it for
// that thread. All game code runs on the main thread, so in practice each store
// has exactly one instance; a store touched from another thread would be a
// separate, empty one. Usage: class UserContainer : public SingletonBase<UserContainer>.
#include <memory>

template <class T>
class SingletonBase {
 public:
  static T& Instance() {
    if (!Lazy) Lazy = std::make_unique<T>();
    return *Lazy;
  }

 protected:
  SingletonBase() = default;
  ~SingletonBase() = default;

 private:
  static inline thread_local std::unique_ptr<T> Lazy;
};
