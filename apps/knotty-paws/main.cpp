// Knotty Paws on the desktop: the SDL front end runs the engine; game_setup
// registers the game's component types, loads the main scene and, when asked,
// starts the bot and applies the testers' options (docs/frontend.md).

#include "engine/runtime.h"
#include "game_setup.h"
#include "platform/sdl/app.h"

int main(int argc, char** argv) {
  LaunchOptionTexts texts;
  sdl::AppOptions options;
  options.gameOptions = texts.Options();
  if (auto code = sdl::ParseCommandLine(argc, argv, options)) return *code;
  return LaunchGame(texts, [&options](const LaunchOptions& launch) {
    return sdl::App("Knotty Paws").Run(options, [&launch](engine::Runtime& runtime) { SetUpGame(runtime, launch); });
  });
}
