#pragma once
// What the game's start options do, shared by the desktop and the browser
// programs: register the game's types, load the main scene, and apply the
// testers' and the bot's options.
#include <functional>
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

// Reads the launch options from their texts and runs the game with them:
// `run(options)` starts the front end's loop and returns its exit code. A
// value that cannot be read exits 2, a scene or settings that cannot be loaded
// 1, each with a line on stderr.
int LaunchGame(const LaunchOptionTexts& texts, const std::function<int(const LaunchOptions&)>& run);
