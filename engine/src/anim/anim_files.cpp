/*
 * Turns asset paths into file names, reads the files and parses their JSON, reporting faults as
 * AnimationDataError. AssetCache::Get calls the path and read steps in that order, then a parse
 * callback such as AnimatorController's, which comes back here for ParseAnimationJson and
 * CheckKeys.
 */
#include "anim_files.h"

#include <fstream>
#include <sstream>

#include "engine/res/assets.h"

namespace engine::detail {

std::string AnimationAssetFile(const std::string& assetPath) {
  if (assetPath.empty()) throw AnimationDataError("an empty asset path");
  // Two dots are refused anywhere in the path, so a plain name like "walk..old" fails too.
  if (assetPath.find("..") != std::string::npos)
    throw AnimationDataError(assetPath + ": paths may not leave the assets folder");
  const bool hasExtension = assetPath.size() > 5 && assetPath.compare(assetPath.size() - 5, 5, ".json") == 0;
  return AssetsRoot() + "/" + assetPath + (hasExtension ? "" : ".json");
}

std::string ReadAnimationFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AnimationDataError(file + ": file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

nlohmann::json ParseAnimationJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw AnimationDataError(file + ": not valid JSON: " + e.what());
  }
}

// Also refuses a value that is not an object, so callers can look up keys in it afterwards without
// testing its type.
void CheckKeys(const nlohmann::json& object, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!object.is_object()) DataError(where, "expected a JSON object");
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* k : allowed)
      if (it.key() == k) known = true;
    if (!known) DataError(where, "unknown key \"" + it.key() + "\"");
  }
}

void DataError(const std::string& where, const std::string& message) { throw AnimationDataError(where + ": " + message); }

}  // namespace engine::detail
