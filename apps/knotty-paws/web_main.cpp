// Knotty Paws in the browser: the web front end runs the engine one frame per
// animation frame; the page's URL parameters are the options (?bot-levels=6 is
// --bot-levels 6). docs/web.md.
#include "engine/runtime.h"
#include "game_setup.h"
#include "platform/web/app.h"

int main(int argc, char** argv) {
  LaunchOptionTexts texts;
  web::AppOptions options;
  options.gameOptions = texts.Options();
  if (auto code = web::ParseArguments(argc, argv, options)) return *code;
  return LaunchGame(texts, [&options](const LaunchOptions& launch) {
    // The loop goes on after main: the options must outlive it.
    static LaunchOptions kept;
    kept = launch;
    return web::App().Run(options, [](engine::Runtime& runtime) { SetUpGame(runtime, kept); });
  });
}
