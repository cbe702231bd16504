// Knotty Paws on the desktop: the SDL front end runs the engine; this file
// registers the game's component types, loads the main scene and, when asked,
// starts the bot and applies the testers' options (docs/frontend.md).
#include <cstdio>
#include <exception>
#include <string>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/settings.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/TesterOptions.h"
#include "platform/sdl/app.h"

int main(int argc, char** argv) {
  std::string botLevels, botSpeed, startLevelText;
  bool debugPanels = false;
  sdl::AppOptions options;
  options.gameOptions = {
      {"--bot-levels", "Let the bot play N levels from the active level, print a line each, then quit", &botLevels,
       nullptr, sdl::WholeNumber(1, 100000)},
      {"--bot-speed", "Seconds each of the bot's drags takes (default 0.25)", &botSpeed, nullptr,
       sdl::Number(0, 60, /*aboveMin=*/true)},
      {"--start-level", "Give the player every level before N with three stars and open N", &startLevelText, nullptr,
       sdl::WholeNumber(1, 100000)},
      {"--debug-panels", "Show the buttons of the debug and log panels (F1 and F2 open them anyway)", nullptr,
       &debugPanels, {}}};
  if (auto code = sdl::ParseCommandLine(argc, argv, options)) return *code;
  // The command line has checked every value: they read as what they are.
  const int startLevel = startLevelText.empty() ? 0 : std::stoi(startLevelText);
  try {
    const int levels = botLevels.empty() ? 0 : std::stoi(botLevels);
    const float speed = botSpeed.empty() ? 0.25f : std::stof(botSpeed);
    return sdl::App("Knotty Paws").Run(options, [levels, speed, startLevel, debugPanels](engine::Runtime& runtime) {
      RegisterGameTypes();
      engine::SceneLoader::LoadScene(runtime.scene(), "scenes/main");
      if (debugPanels) ShowTesterButtons(runtime.scene());
      if (startLevel > 0) runtime.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = startLevel;
      if (levels > 0) {
        auto* bot = runtime.scene().CreateObject("Bot").AddComponent<LevelBot>();
        bot->settings.levelsToPlay = levels;
        bot->settings.dragSeconds = speed;
      }
    });
  } catch (const engine::SceneLoadError& e) {
    std::fprintf(stderr, "knotty-paws: the main scene cannot be loaded: %s\n", e.what());
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  }
  return 1;
}
