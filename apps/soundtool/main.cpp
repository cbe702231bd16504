// soundtool: synthesises the game's sound clips from content/sounds.json.
//   soundtool generate --recipes content/sounds.json --out build/assets/Resources/Sounds
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "generate.h"

int main(int argc, char** argv) {
  CLI::App app{"Knotty Paws sound tool: renders every clip of a recipe file as 16-bit mono WAV"};
  // Exactly one subcommand is required, so after a successful parse "generate" is known to have
  // been given and `gen` needs no test.
  app.require_subcommand(1);

  std::string recipes, out;
  bool verbose = false;
  CLI::App* gen = app.add_subcommand("generate", "write <name>.wav for every clip of the recipes");
  gen->add_option("--recipes", recipes, "recipe file (JSON)")->required()->check(CLI::ExistingFile);
  gen->add_option("--out", out, "output folder, created if missing")->required();
  gen->add_flag("-v,--verbose", verbose, "print each clip's length, peak and RMS level");

  // On --help or a bad argument the macro prints its text and returns from main, so the code below
  // can rely on both paths being set.
  CLI11_PARSE(app, argc, argv);

  try {
    auto report = soundtool::Generate(recipes, out);
    if (verbose) {
      for (const auto& r : report)
        std::printf("%-28s %-6s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS\n", r.name.c_str(),
                    r.kind == soundtool::Kind::Music ? "music" : "effect", r.seconds, r.levels.peakDb, r.levels.rmsDb);
    }
    std::printf("soundtool: %zu clips written to %s\n", report.size(), out.c_str());
  } catch (const std::exception& e) {
    // Bad recipes and failed writes both end up here; exit status 1 lets a calling build step
    // stop.
    std::cerr << "soundtool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
