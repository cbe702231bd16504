#pragma once
// Puts the string table's texts into a tree's Text components: once when a
// scene or template is loaded, and again for everything when the language
// changes, so every visible text is redrawn in the new language at once.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;
class Scene;

// Fills every keyed Text under `root` (inactive ones included) that shows nothing yet.
void LocalizeTexts(GameObject& root);

// Sets the table's language and redraws every keyed Text of the scene and
// its templates; false (nothing changes) for a language with no table.
bool SwitchLanguage(Scene& scene, std::string_view language);

// The language the platform reports for the player (the desktop's locale,
// the browser's language). The desktop front end leaves the POSIX
// environment's reading (i18n::LanguageOfEnvironment) in place; another
// front end sets its own source.
using LanguageSource = std::function<std::string()>;
void SetPlatformLanguageSource(LanguageSource source);
std::string PlatformLanguage();

}  // namespace engine
