#pragma once
// Shared by the animation data loaders: finding and reading an asset file,
// checking JSON objects for unknown keys, and a cache of parsed files.
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>

#include "engine/anim/animator_controller.h"

namespace engine::detail {

// <assets>/<assetPath>.json (".json" is not doubled when the path has it);
// AnimationDataError for a path that leaves the assets folder.
std::string AnimationAssetFile(const std::string& assetPath);
// The file's text, or AnimationDataError naming the file.
std::string ReadAnimationFile(const std::string& file);
nlohmann::json ParseAnimationJson(const std::string& text, const std::string& file);

// AnimationDataError "<where>: unknown key ..." for any key outside `allowed`.
void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed, const std::string& where);

[[noreturn]] void DataError(const std::string& where, const std::string& message);

// Parsed files by their full path (so a changed assets root is a new file).
// Main thread only, like everything that loads assets.
template <class T>
class AssetCache {
 public:
  template <class ParseFn>
  std::shared_ptr<const T> Get(const std::string& assetPath, ParseFn&& parse) {
    std::string file = AnimationAssetFile(assetPath);
    if (auto it = items_.find(file); it != items_.end()) return it->second;
    std::shared_ptr<const T> parsed = parse(ReadAnimationFile(file), file);
    items_.emplace(file, parsed);
    return parsed;
  }
  void Clear() { items_.clear(); }

 private:
  std::unordered_map<std::string, std::shared_ptr<const T>> items_;
};

}  // namespace engine::detail
