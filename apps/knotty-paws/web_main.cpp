// Knotty Paws in the browser: the web front end runs the engine one frame per
// animation frame; the page's URL parameters are the options (?bot-levels=6 is
// --bot-levels 6). docs/web.md.
#include <cstdio>
#include <exception>
#include <string>

#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/settings.h"
#include "game_setup.h"
#include "platform/web/app.h"

int main(int argc, char** argv) {
  LaunchOptionTexts texts;
  web::AppOptions options;
  options.gameOptions = texts.Options();
  if (auto code = web::ParseArguments(argc, argv, options)) return *code;
  std::string error;
  const auto launch = ReadLaunchOptions(texts, error);
  if (!launch) {
    std::fprintf(stderr, "knotty-paws: %s\n", error.c_str());
    return 2;
  }
  try {
    // The loop goes on after main: the options must outlive it.
    static const LaunchOptions kept = *launch;
    return web::App().Run(options, [](engine::Runtime& runtime) { SetUpGame(runtime, kept); });
  } catch (const engine::SceneLoadError& e) {
    std::fprintf(stderr, "knotty-paws: the main scene cannot be loaded: %s\n", e.what());
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  }
  return 1;
}
