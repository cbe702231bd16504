#pragma once
// Build settings read once from <assets>/settings.json, each overridable by an
// environment variable. A missing or malformed file is a SettingsError naming
// the file. Values are never logged: some are secrets (the signing salt).
#include <map>
#include <stdexcept>
#include <string>

namespace engine {

class SettingsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Settings {
 public:
  // Reads a JSON object of string values. Throws SettingsError.
  static Settings Load(const std::string& path);
  // <assets>/settings.json, read on first use and kept.
  static const Settings& Default();

  // The environment variable wins when set and not empty; then the file; then
  // fallback. `required` makes a missing value a SettingsError.
  std::string Get(const std::string& key, const std::string& envName, bool required = true,
                  const std::string& fallback = "") const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, std::string> values_;
};

}  // namespace engine
