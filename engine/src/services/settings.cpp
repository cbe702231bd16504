/*
 * Loads a flat JSON object of strings and answers lookups from it. Load rejects an unreadable
 * file, bad JSON, a non-object or a non-string value with SettingsError, so a Settings it returns
 * holds text only. Get puts an environment variable ahead of the file's value.
 */
#include "engine/services/settings.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/res/assets.h"

namespace engine {

Settings Settings::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SettingsError("settings file " + path + " is missing or unreadable");
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text.str());
  } catch (const nlohmann::json::exception& e) {
    throw SettingsError("settings file " + path + " is not valid JSON: " + e.what());
  }
  if (!j.is_object()) throw SettingsError("settings file " + path + " must hold a JSON object");
  Settings s;
  s.path_ = path;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (!it.value().is_string())
      throw SettingsError("settings file " + path + ": \"" + it.key() + "\" must be a string");
    s.values_[it.key()] = it.value().get<std::string>();
  }
  return s;
}

const Settings& Settings::Default() {
  // Read on first use. If Load throws, the static stays uninitialised and the next call tries
  // again.
  static const Settings s = Load(AssetsRoot() + "/settings.json");
  return s;
}

std::string Settings::Get(const std::string& key, const std::string& envName, bool required,
                          const std::string& fallback) const {
  if (!envName.empty()) {
    // A variable set to an empty string counts as unset and falls through to the file.
    if (const char* env = std::getenv(envName.c_str()); env && *env) return env;
  }
  if (auto it = values_.find(key); it != values_.end()) return it->second;
  if (required) throw SettingsError("settings file " + path_ + " has no \"" + key + "\" (nor " + envName + ")");
  return fallback;
}

}  // namespace engine
