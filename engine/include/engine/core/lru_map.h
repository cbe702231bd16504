#pragma once
// A map from string keys to values with a bound on its entries: a lookup
// makes an entry the most recently used, and an insert into a full map drops
// the least recently used first. The owner's hook sees every value that
// leaves (dropped or cleared), to free what it holds. Each key is stored
// once: the index refers to the key kept beside its value.
#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace engine {

template <class Value>
class LruMap {
 public:
  using OnEvict = std::function<void(Value&)>;

  explicit LruMap(std::size_t maxEntries, OnEvict onEvict = {}) : max_(maxEntries), onEvict_(std::move(onEvict)) {}
  LruMap(const LruMap&) = delete;
  LruMap& operator=(const LruMap&) = delete;

  // The value under `key`, now the most recently used; null when absent.
  Value* Find(std::string_view key) {
    const auto it = index_.find(key);
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->second;
  }

  // Adds a value under a key not in the map, as the most recently used,
  // after dropping the least recently used while the map is full.
  Value& Insert(std::string_view key, Value value) {
    while (index_.size() >= max_ && EvictOldest()) {
    }
    order_.emplace_front(std::string(key), std::move(value));
    index_.emplace(order_.front().first, order_.begin());
    return order_.front().second;
  }

  // Drops the least recently used entry; false when the map is empty.
  bool EvictOldest() {
    if (order_.empty()) return false;
    if (onEvict_) onEvict_(order_.back().second);
    index_.erase(order_.back().first);
    order_.pop_back();
    return true;
  }

  void Clear() {
    if (onEvict_)
      for (auto& entry : order_) onEvict_(entry.second);
    index_.clear();
    order_.clear();
  }

  std::size_t size() const { return index_.size(); }

 private:
  using Order = std::list<std::pair<std::string, Value>>;  // most recently used first
  std::size_t max_;
  OnEvict onEvict_;
  Order order_;
  std::unordered_map<std::string_view, typename Order::iterator> index_;
};

}  // namespace engine
