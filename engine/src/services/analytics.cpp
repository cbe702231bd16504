/*
 * Keeps event parameters as a list in insertion order, each key holding an integer or a nested
 * tree, and writes them out as JSON.
 */
#include "engine/services/analytics.h"

#include <nlohmann/json.hpp>

namespace engine {

ParamTree& ParamTree::Set(std::string key, long long value) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      // Overwriting in place keeps the key's first position, and a number may replace a tree or
      // the reverse.
      v = value;
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), value);
  return *this;
}

ParamTree& ParamTree::Set(std::string key, ParamTree child) {
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(child);
      return *this;
    }
  }
  entries_.emplace_back(std::move(key), std::move(child));
  return *this;
}

const ParamTree::Value* ParamTree::Get(const std::string& key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

namespace {
nlohmann::ordered_json ToJsonValue(const ParamTree& t) {
  // Starting from an explicit object makes an empty tree print as {} instead of null.
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  for (const auto& [k, v] : t.entries()) {
    if (const auto* n = std::get_if<long long>(&v))
      j[k] = *n;
    else
      j[k] = ToJsonValue(std::get<ParamTree>(v));
  }
  return j;
}
}  // namespace

std::string ParamTree::ToJson() const { return ToJsonValue(*this).dump(); }

}  // namespace engine
