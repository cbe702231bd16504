// arttool: writes the pictures that are derived from the drawn ones.
//   arttool coats --coats content/coats.json --palette content/palette.json
//                 --sprites assets/Resources/Sprites --out build/assets/Resources/Sprites
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "coats.h"

int main(int argc, char** argv) {
  CLI::App app{"Knotty Paws art tool: derives the cats' coats from the drawn cat"};
  // Running the tool without a subcommand is a parse error, so the code below can rely on the
  // `coats` options being filled in.
  app.require_subcommand(1);
  std::string coats, palette, sprites, out;
  CLI::App* cmd = app.add_subcommand("coats", "write every coat of every listed cat sprite");
  cmd->add_option("--coats", coats, "coat table (JSON)")->required()->check(CLI::ExistingFile);
  cmd->add_option("--palette", palette, "palette (JSON)")->required()->check(CLI::ExistingFile);
  cmd->add_option("--sprites", sprites, "the drawn sprites' folder (Sprites/)")->required()->check(CLI::ExistingDirectory);
  cmd->add_option("--out", out, "output Sprites/ folder, created if missing")->required();
  // The macro returns from main on a parse error or --help, with the exit code CLI11 chooses.
  CLI11_PARSE(app, argc, argv);
  try {
    // The table is loaded completely before WriteCoats starts, so a refused table leaves the
    // output folder untouched; the exception ends in the handler below with exit code 1.
    const int n = arttool::WriteCoats(arttool::LoadCoats(coats, palette), sprites, out);
    std::printf("arttool: %d coat sprites written to %s\n", n, out.c_str());
  } catch (const std::exception& e) {
    std::cerr << "arttool: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
