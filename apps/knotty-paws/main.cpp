// Knotty Paws on the desktop: the SDL front end runs the engine; game_setup
// registers the game's component types, loads the main scene and, when asked,
// starts the bot and applies the testers' options (docs/frontend.md).
#include <cstdio>
#include <exception>
#include <string>

#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/settings.h"
#include "game_setup.h"
#include "platform/sdl/app.h"

int main(int argc, char** argv) {
  LaunchOptionTexts texts;
  sdl::AppOptions options;
  options.gameOptions = texts.Options();
  if (auto code = sdl::ParseCommandLine(argc, argv, options)) return *code;
  std::string error;
  const auto launch = ReadLaunchOptions(texts, error);
  if (!launch) {
    std::fprintf(stderr, "knotty-paws: %s\n", error.c_str());
    return 2;
  }
  try {
    return sdl::App("Knotty Paws").Run(options, [&launch](engine::Runtime& runtime) { SetUpGame(runtime, *launch); });
  } catch (const engine::SceneLoadError& e) {
    std::fprintf(stderr, "knotty-paws: the main scene cannot be loaded: %s\n", e.what());
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  }
  return 1;
}
