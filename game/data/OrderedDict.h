#pragma once
// A dictionary that remembers the order in which keys were first added.
//
// The stores iterate their records in the order of the array they were filled
// from, so a hash map alone will not do. Entries live in a vector (iteration
// order) with a hash index beside it (lookups). Setting a key that is already
// present replaces its value in place: the entry keeps the position of its
// first insertion. Iteration is read-only over (key, value) pairs; values that
// are shared_ptr still let the caller change the record they point to.
#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

template <class K, class V>
class OrderedDict {
 public:
  using Entry = std::pair<K, V>;
  using const_iterator = typename std::vector<Entry>::const_iterator;

  // Adds the key at the end, or replaces the value of an existing key in place.
  // Returns true when the key was new.
  bool Set(const K& key, V value) {
    if (auto it = index_.find(key); it != index_.end()) {
      entries_[it->second].second = std::move(value);
      return false;
    }
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, std::move(value));
    return true;
  }

  // The value for the key, created value-initialised at the end when missing.
  V& operator[](const K& key) {
    if (auto it = index_.find(key); it != index_.end()) return entries_[it->second].second;
    index_.emplace(key, entries_.size());
    entries_.emplace_back(key, V{});
    return entries_.back().second;
  }

  V* Find(const K& key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  const V* Find(const K& key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  bool Contains(const K& key) const { return index_.count(key) != 0; }

  bool Erase(const K& key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
    Reindex();
    return true;
  }

  // Removes every entry for which pred(key, value) holds; keeps the order of the rest.
  template <class Pred>
  std::size_t EraseIf(Pred pred) {
    auto end = std::remove_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return pred(e.first, e.second); });
    const auto removed = static_cast<std::size_t>(entries_.end() - end);
    if (removed == 0) return 0;
    entries_.erase(end, entries_.end());
    Reindex();
    return removed;
  }

  void clear() {
    entries_.clear();
    index_.clear();
  }
  void reserve(std::size_t n) {
    entries_.reserve(n);
    index_.reserve(n);
  }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

 private:
  void Reindex() {
    index_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
  }

  std::vector<Entry> entries_;
  std::unordered_map<K, std::size_t> index_;
};
