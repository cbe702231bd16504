#pragma once
// Event channels: a static slot holding an immutable list of handlers.
//
// Subscribing or unsubscribing builds a new list and publishes it with a
// compare-and-swap, so it is safe from any thread; a raise walks the list that
// was in the slot when the raise began, so handlers may subscribe, unsubscribe
// or destroy themselves mid-raise. A handler registered twice runs twice;
// unsubscribe removes the most recent equal registration.
//
// Where the standard library has no std::atomic<std::shared_ptr> (the libc++ of
// Emscripten 3.1.6), the slot is a plain shared_ptr read and swapped through the
// atomic free functions, which give the same guarantees.
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace engine {

// Identity of a registration: the receiving object and the operation.
struct HandlerKey {
  const void* receiver = nullptr;
  const std::type_info* type = nullptr;
  std::array<unsigned char, 16> op{};

  bool operator==(const HandlerKey& o) const {
    return receiver == o.receiver && (type == o.type || (type && o.type && *type == *o.type)) &&
           op == o.op;
  }

  template <class R, class M>
  static HandlerKey Member(const R* receiver, M method) {
    static_assert(sizeof(M) <= 16, "member pointer too large");
    HandlerKey k;
    k.receiver = receiver;
    k.type = &typeid(M);
    std::memcpy(k.op.data(), &method, sizeof(M));
    return k;
  }
  // A free function or a caller-chosen token identifies the operation.
  static HandlerKey Token(const void* receiver, const void* token) {
    HandlerKey k;
    k.receiver = receiver;
    k.type = &typeid(void);
    std::memcpy(k.op.data(), &token, sizeof(token));
    return k;
  }
};

template <class... Args>
class Channel {
 public:
  using Fn = std::function<void(Args...)>;

  constexpr Channel() noexcept = default;
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  template <class R>
  void Subscribe(R* receiver, void (R::*method)(Args...)) {
    Add(HandlerKey::Member(receiver, method), [receiver, method](Args... a) { (receiver->*method)(a...); });
  }
  template <class R>
  void Unsubscribe(R* receiver, void (R::*method)(Args...)) {
    Remove(HandlerKey::Member(receiver, method));
  }
  void Subscribe(void (*fn)(Args...)) {
    Add(HandlerKey::Token(nullptr, reinterpret_cast<const void*>(fn)), fn);
  }
  void Unsubscribe(void (*fn)(Args...)) { Remove(HandlerKey::Token(nullptr, reinterpret_cast<const void*>(fn))); }
  // Any callable, identified by (receiver, token).
  void Subscribe(const void* receiver, const void* token, Fn fn) {
    Add(HandlerKey::Token(receiver, token), std::move(fn));
  }
  void Unsubscribe(const void* receiver, const void* token) { Remove(HandlerKey::Token(receiver, token)); }

  // Calls every handler of the list current at the start, in registration order.
  void Raise(Args... args) const {
    std::shared_ptr<const List> list = Load();
    if (!list) return;
    for (const Entry& e : *list) e.fn(args...);
  }

  std::size_t Count() const {
    auto list = Load();
    return list ? list->size() : 0;
  }

 private:
  struct Entry {
    HandlerKey key;
    Fn fn;
  };
  using List = std::vector<Entry>;

  template <class Edit>
  void Replace(Edit edit) {
    std::shared_ptr<const List> current = Load();
    for (;;) {
      auto next = std::make_shared<List>(current ? *current : List{});
      if (!edit(*next)) return;
      std::shared_ptr<const List> published = std::move(next);
      if (Exchange(current, published)) return;
    }
  }
  void Add(HandlerKey key, Fn fn) {
    Replace([&](List& l) {
      l.push_back(Entry{key, fn});
      return true;
    });
  }
  void Remove(const HandlerKey& key) {
    Replace([&](List& l) {
      for (auto it = l.rbegin(); it != l.rend(); ++it) {
        if (it->key == key) {
          l.erase(std::next(it).base());
          return true;
        }
      }
      return false;  // nothing registered: leave the slot untouched
    });
  }

#if defined(__cpp_lib_atomic_shared_ptr)
  std::shared_ptr<const List> Load() const { return slot_.load(std::memory_order_acquire); }
  bool Exchange(std::shared_ptr<const List>& expected, const std::shared_ptr<const List>& next) {
    return slot_.compare_exchange_weak(expected, next, std::memory_order_acq_rel);
  }
  mutable std::atomic<std::shared_ptr<const List>> slot_{};
#else
  std::shared_ptr<const List> Load() const { return std::atomic_load_explicit(&slot_, std::memory_order_acquire); }
  bool Exchange(std::shared_ptr<const List>& expected, const std::shared_ptr<const List>& next) {
    return std::atomic_compare_exchange_weak_explicit(&slot_, &expected, next, std::memory_order_acq_rel,
                                                      std::memory_order_acquire);
  }
  std::shared_ptr<const List> slot_{};
#endif
};

}  // namespace engine
