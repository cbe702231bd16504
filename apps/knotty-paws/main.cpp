// Knotty Paws on the desktop: the SDL front end runs the engine; this file
// registers the game's component types, loads the main scene and, when asked,
// starts the bot.
#include <cstdio>
#include <exception>
#include <string>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/settings.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "platform/sdl/app.h"

int main(int argc, char** argv) {
  std::string botLevels, botSpeed;
  sdl::AppOptions options;
  options.gameOptions = {
      {"--bot-levels", "Let the bot play N levels from the active level, print a line each, then quit", &botLevels},
      {"--bot-speed", "Seconds each of the bot's drags takes (default 0.25)", &botSpeed}};
  if (auto code = sdl::ParseCommandLine(argc, argv, options)) return *code;
  try {
    int levels = botLevels.empty() ? 0 : std::stoi(botLevels);
    float speed = botSpeed.empty() ? 0.25f : std::stof(botSpeed);
    return sdl::App("Knotty Paws").Run(options, [levels, speed](engine::Runtime& runtime) {
      RegisterGameTypes();
      engine::SceneLoader::LoadScene(runtime.scene(), "scenes/main");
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
