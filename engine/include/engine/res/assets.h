#pragma once
#include <string>
#include <vector>

namespace engine {

// The folder holding scenes, templates, controllers, settings.json and
// Resources/. KNOTTY_PAWS_ASSETS overrides the build's default; SetAssetsRoot
// overrides both (the command line does this).
std::string AssetsRoot();
void SetAssetsRoot(std::string path);

// Folders searched for Resources::Load, in order: <assets>/Resources, then the
// build's generated assets (synthesised sounds) under .../assets/Resources.
std::vector<std::string> ResourceRoots();
void SetGeneratedAssetsRoot(std::string path);

}  // namespace engine
