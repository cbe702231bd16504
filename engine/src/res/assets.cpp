/*
 * Chooses the folders that resources are read from; for the main root, an override set in the
 * process wins over the environment variable, and that over the built-in path.
 */
#include "engine/res/assets.h"

#include <cstdlib>

namespace engine {

namespace {
std::string& RootOverride() {
  static std::string s;
  return s;
}
std::string& GeneratedOverride() {
  static std::string s;
  return s;
}
}  // namespace

std::string AssetsRoot() {
  if (!RootOverride().empty()) return RootOverride();
  if (const char* env = std::getenv("KNOTTY_PAWS_ASSETS"); env && *env) return env;
  return KP_ASSETS_DIR;
}

void SetAssetsRoot(std::string path) { RootOverride() = std::move(path); }
void SetGeneratedAssetsRoot(std::string path) { GeneratedOverride() = std::move(path); }

std::vector<std::string> ResourceRoots() {
  std::string generated = GeneratedOverride().empty() ? std::string(KP_GENERATED_ASSETS_DIR) : GeneratedOverride();
  // Order matters: a search that stops at the first match prefers the main root.
  return {AssetsRoot() + "/Resources", generated + "/Resources"};
}

}  // namespace engine
