#pragma once
// The browser front end: the engine runs one frame per animation frame of the
// page (emscripten_set_main_loop; nothing blocks, no threads), drawing through
// platform/sdl's renderer on WebGL, with its input translator, caches and sound
// device. Only the loop and the services differ from the desktop window:
// saves live in IndexedDB (flushed at the end of each frame that saved and when
// the page is hidden), HTTP goes through the browser's fetch. docs/web.md.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/app.h"  // sdl::GameOption

namespace engine {
class Runtime;
}

namespace web {

// The folder of the player's files inside the browser's file system, kept in IndexedDB.
inline constexpr const char* kDataFolder = "/knotty-paws/";

struct AppOptions {
  std::optional<std::uint32_t> seed;
  // The game's own pointer events (the bot's) are played back through the
  // page's touch events, so that they take the path a finger takes:
  // TouchEvent, SDL's touch handling, the input translator (--relay-touches).
  bool relayTouches = false;
  std::vector<sdl::GameOption> gameOptions;  // filled from the page's URL parameters
};

// Reads "--name value" and "--flag" arguments (the page turns ?name=value
// into them). Returns an exit code when the program must stop (a bad option).
std::optional<int> ParseArguments(int argc, const char* const* argv, AppOptions& out);

class App {
 public:
  using Setup = std::function<void(engine::Runtime&)>;
  // Starts the game and hands the loop to the browser; returns only when it
  // cannot start (no WebGL): the page shows why.
  int Run(const AppOptions& options, const Setup& setup);
};

}  // namespace web
