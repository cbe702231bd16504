// levelgen: lays out the game's levels and writes the shipped default texts,
// then proves every level solvable on the real board.
//   levelgen generate [--params content/levels] [--out assets/Resources/DataDefaults] [--docs docs/levels.md]
//   levelgen verify assets/Resources/DataDefaults/config_data.txt [--solutions FILE]
//   levelgen balance assets/Resources/DataDefaults/config_data.txt [--solutions FILE] [--params content/levels]
//   levelgen play [--city K] [--speed S]   (the bot on the real game, each city from a fresh start)
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "engine/res/assets.h"
#include "generate.h"
#include "play.h"
#include "verify.h"

namespace {

// Throws when the file cannot be opened, so main's catch prints the path and the run ends with
// status 1. Binary mode keeps the bytes as they are on disk.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot be read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Knotty Paws level tool: generates the levels and the shipped defaults, and verifies them"};
  // Exactly one subcommand must be given. The code after the parse counts on it: generate, play
  // and balance are tested in turn, and what is left is verify.
  app.require_subcommand(1);

  // One params variable serves generate, balance and play, since a run has a single subcommand;
  // without --params each of them uses this default.
  std::string params = "content/levels", out = "assets/Resources/DataDefaults", docs = "docs/levels.md";
  bool quiet = false;
  CLI::App* gen = app.add_subcommand("generate", "lay out every level and write the seven default texts");
  gen->add_option("--params", params, "folder of the design parameters (game.json, city_<k>.json)")
      ->check(CLI::ExistingDirectory);
  gen->add_option("--out", out, "output folder for the defaults and level_solutions.json, created if missing");
  gen->add_option("--docs", docs, "the level table to write (empty: none)");
  gen->add_flag("-q,--quiet", quiet, "no line per level");

  std::string config, solutions, assets;
  CLI::App* ver = app.add_subcommand("verify", "play every level's witness layout on the real board");
  ver->add_option("config", config, "configuration text (config_data.txt)")->required()->check(CLI::ExistingFile);
  ver->add_option("--solutions", solutions, "witness layouts (default: level_solutions.json beside the config)");
  ver->add_option("--assets", assets, "assets folder with the board templates (default: the build's)");
  ver->add_flag("-q,--quiet", quiet, "no line per level");

  std::string balanceConfig, balanceSolutions;
  CLI::App* bal = app.add_subcommand("balance", "print the balance model's table for a configuration");
  bal->add_option("config", balanceConfig, "configuration text (config_data.txt)")->required()->check(CLI::ExistingFile);
  bal->add_option("--solutions", balanceSolutions, "witness layouts (default: level_solutions.json beside the config)");
  bal->add_option("--params", params, "folder of the design parameters: the model and a new player's resources")
      ->check(CLI::ExistingDirectory);

  int playCity = 0;
  float playSpeed = 2;
  CLI::App* play = app.add_subcommand("play", "the bot plays each city on the real game from a fresh start at its first level");
  play->add_option("--city", playCity, "one city (default: every city)");
  play->add_option("--speed", playSpeed, "seconds each of the bot's drags takes");
  play->add_option("--params", params, "folder of the design parameters (the model)")->check(CLI::ExistingDirectory);

  // On a parse error or --help this macro returns from main with CLI11's exit code, so the code
  // below sees only options that passed their checks.
  CLI11_PARSE(app, argc, argv);

  // Generate and verify hand this down as their line printer, and it is the one place that honours
  // --quiet. Summaries and problems are printed directly, so they still appear in a quiet run.
  auto progress = [&](const std::string& line) {
    if (!quiet) std::printf("%s\n", line.c_str());
  };
  // A steady clock, so that a change of the system time during the run cannot distort the seconds
  // reported.
  const auto began = std::chrono::steady_clock::now();
  auto seconds = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  };
  try {
    if (*gen) {
      const auto loaded = levelgen::LoadParams(params);
      const auto generated = levelgen::GenerateAll(loaded, progress);
      levelgen::WriteGenerated(generated, out, docs);
      std::printf("levelgen: %zu levels in %zu cities written to %s%s%s (%.2f s)\n", generated.levels.size(),
                  loaded.cities.size(), out.c_str(), docs.empty() ? "" : " and ", docs.c_str(), seconds());
      return 0;
    }
    if (*play) {
      // Each city starts with the level stars the model expects before it.
      const auto loaded = levelgen::LoadParams(params);
      // The process id in the name keeps two runs at the same time from sharing a folder.
      const auto dir = std::filesystem::temp_directory_path() / ("levelgen-play-" + std::to_string(::getpid()));
      const std::string shipped = engine::AssetsRoot() + "/Resources/DataDefaults/";
      const auto report = levelgen::BalanceTexts(loaded, ReadText(shipped + "config_data.txt"),
                                                 ReadText(shipped + "level_solutions.json"));
      std::printf("| city | bot speed, s | levels | stars | 3★ wins | model 3★ | stars on arrival | total after | next gate | met |\n"
                  "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n");
      // The stars the model expects a player to bring along: the sum of levelStars over the
      // earlier cities. If cities 1 and 2 gave 70.5 and 72.25, city 3 would start from 142.75,
      // which the cast below cuts to 142.
      double arriving = 0;
      bool ok = true;
      for (const auto& c : report.balance.cities) {
        if (playCity == 0 || c.id == playCity) {
          const auto run = levelgen::PlayCity(c.id, playSpeed, static_cast<int>(arriving), dir.string());
          // A next gate of 0 counts as met. The result only fills the last column: a missed gate
          // leaves the exit status alone, while a failed bot turns it to 1.
          const bool met = run.nextGate == 0 || run.starsAfter >= run.nextGate;
          std::printf("| %d | %.2f | %d | %d | %d | %.1f | %d | %d | %d | %s |\n", c.id, playSpeed, run.levelsFinished,
                      run.stars, run.threeStarWins, c.threeStarLevels, static_cast<int>(arriving), run.starsAfter,
                      run.nextGate, run.failed ? "bot failed" : met ? "yes" : "no");
          // Shows each row as soon as its city is played, even when stdout is a pipe or a file and
          // would otherwise be buffered to the end.
          std::fflush(stdout);
          ok = ok && !run.failed;
        }
        // Outside the filter on purpose: skipped cities add their stars too, so --city 3 still
        // arrives with those of cities 1 and 2.
        arriving += c.levelStars;
      }
      return ok ? 0 : 1;
    }
    if (*bal) {
      // For a bare file name the parent path is empty, and the solutions are then looked for in
      // the current folder.
      if (balanceSolutions.empty())
        balanceSolutions = (std::filesystem::path(balanceConfig).parent_path() / "level_solutions.json").string();
      const auto report = levelgen::BalanceTexts(levelgen::LoadParams(params), ReadText(balanceConfig),
                                                 ReadText(balanceSolutions));
      std::printf("%s", report.text.c_str());
      // Problems go to stderr, which leaves the table alone on stdout for redirecting. A single
      // problem is enough for status 1.
      for (const auto& p : report.problems) std::fprintf(stderr, "levelgen: %s\n", p.c_str());
      return report.problems.empty() ? 0 : 1;
    }
    // Only verify gets here, as the branches above have returned.
    if (solutions.empty())
      solutions = (std::filesystem::path(config).parent_path() / "level_solutions.json").string();
    // Must come before VerifyTexts, which plays on the board whose templates lie under this root.
    if (!assets.empty()) engine::SetAssetsRoot(assets);
    const auto report = levelgen::VerifyTexts(ReadText(config), ReadText(solutions), progress);
    for (const auto& p : report.problems) std::fprintf(stderr, "levelgen: %s\n", p.c_str());
    std::printf("levelgen: %zu levels checked on the board, %d refuse the heap, %zu problems (%.2f s)\n",
                report.levels.size(), report.heapsRefused, report.problems.size(), seconds());
    return report.ok() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "levelgen: %s\n", e.what());
    return 1;
  }
}
