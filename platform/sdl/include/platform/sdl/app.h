#pragma once
// The desktop application: command line, window or offscreen run, the frame
// loop, input, lifecycle notices and screenshots. A program's main only says
// what to put in the scene:
//
//   int main(int argc, char** argv) {
//     return sdl::App("Knotty Paws").Run(argc, argv, [](engine::Runtime& rt) { ... });
//   }
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace sdl {

// A check of an option's text: empty when it is good, else what the option
// takes, e.g. `needs a whole number from 1 to 100000, not "abc"`; the command
// line then refuses it with the option's name in front.
using ValueCheck = std::function<std::string(const std::string& text)>;
// A whole decimal number within [min, max].
ValueCheck WholeNumber(long long min, long long max);
// A decimal number within [min, max] (above min, not at it, when `aboveMin`).
ValueCheck Number(double min, double max, bool aboveMin = false);

// An option the game adds to the command line: its text lands in `value`, or,
// for a flag (no value), `flag` is set when it is given. `check`, when set,
// refuses a text it does not take.
struct GameOption {
  std::string name;  // "--bot-levels"
  std::string help;
  std::string* value = nullptr;
  bool* flag = nullptr;
  ValueCheck check;
};

struct AppOptions {
  std::string dataDir;             // empty: SDL's per-user folder
  int width = 0, height = 0;       // 0: from the display (window) or 720 × 1280 (offscreen)
  bool headless = false;           // no window, no sound device, virtual 60 fps
  std::optional<double> runSeconds;  // quit after this much game time
  std::string screenshot;          // PNG file to write offscreen, then quit
  double screenshotAt = 0;         // game time of the screenshot
  int fps = 0;                     // frame cap in the window; 0: the display's refresh (vsync)
  std::optional<std::uint32_t> seed;
  bool showFps = false;
  std::string assets;              // assets root; empty: the build's default
  std::string frameReport;         // JSON file written at quit (window runs)
  int frameReportWorst = 0;        // the report lists this many costliest frames and what they did
  std::string renderer = "auto";   // "auto", "gpu" or "software" (window runs)
  std::vector<GameOption> gameOptions;

  bool offscreen() const { return headless || !screenshot.empty(); }
};

// Reads the command line into `out`. Returns an exit code when the program
// must stop at once (--help, --version, a bad option), nothing to go on.
std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& out,
                                    const std::string& programName = "knotty-paws");

class App {
 public:
  // Called once the runtime exists, to build or load the first scene.
  using Setup = std::function<void(engine::Runtime&)>;

  explicit App(std::string title = "Knotty Paws");

  int Run(int argc, char** argv, const Setup& setup);
  int Run(const AppOptions& options, const Setup& setup);

 private:
  int RunWindow(const AppOptions& o, const Setup& setup);
  int RunOffscreen(const AppOptions& o, const Setup& setup);
  std::string title_;
};

}  // namespace sdl
