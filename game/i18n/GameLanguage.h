#pragma once
// The language the game is shown in. The player's own choice (the language
// switch of the lobby and the pause popup) is kept in their settings file
// (UserModel::language) and wins; until they choose, the language asked for
// at start (the --lang option, else the platform's: the desktop's locale, the
// browser's language) when the game has a table for it, else Russian, the
// game's own language. Choosing redraws every visible text at once.
#include <string>

namespace engine {
class Scene;
}

namespace GameLanguage {

// What start-up asks for ("en", "ru", or empty for nothing in particular).
void SetRequested(std::string language);
const std::string& Requested();

// The language to show for a stored choice `stored` (empty: none).
std::string Resolve(const std::string& stored);

// Shows the scene in the requested language (before the player's data is read).
void ApplyRequested(engine::Scene& scene);

// Shows the scene in the language the player's data asks for; called once
// their data is read.
void ApplyPlayerChoice(engine::Scene& scene);

// The player chose `language` on the switch: shown at once and remembered.
void Choose(engine::Scene& scene, const std::string& language);

// The language after the current one, in the order of the tables (the switch cycles).
std::string Next();

}  // namespace GameLanguage
