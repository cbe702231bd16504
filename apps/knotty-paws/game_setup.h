#pragma once
// What the game's start options do, shared by the desktop and the browser
// programs: register the game's types, load the main scene, and apply the
// testers' and the bot's options.
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/app.h"  // sdl::GameOption

namespace engine {
class Runtime;
}

struct LaunchOptions {
  int botLevels = 0;       // 0: no bot
  float botSpeed = 0.25f;  // seconds per drag
  int startLevel = 0;      // 0: where the player is
  bool debugPanels = false;
  std::string language;    // "ru" or "en" as asked for; empty: the platform's language
};

// The options as text, as the command line (or the page's URL) gives them.
struct LaunchOptionTexts {
  std::string botLevels, botSpeed, startLevel, language;
  bool debugPanels = false;
  std::vector<sdl::GameOption> Options();
};

// The options read from their texts, or why they cannot be (a line for the user).
std::optional<LaunchOptions> ReadLaunchOptions(const LaunchOptionTexts& texts, std::string& error);

void SetUpGame(engine::Runtime& runtime, const LaunchOptions& options);
