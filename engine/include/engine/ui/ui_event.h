#pragma once
// Listener lists of UI widgets (a button's click, a scroll view's change).
// Invoke walks a copy, so listeners may add or remove listeners while running.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class UIEvent {
 public:
  using Fn = std::function<void(Args...)>;
  int AddListener(Fn fn) {
    listeners_.push_back({++next_, std::move(fn)});
    return next_;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }
  void Invoke(Args... args) {
    auto copy = listeners_;
    for (auto& l : copy) l.second(args...);
  }

 private:
  std::vector<std::pair<int, Fn>> listeners_;
  int next_ = 0;
};

}  // namespace engine
