#pragma once
// Writes every clip of a recipe file as <name>.wav into a folder.
#include <filesystem>
#include <string>
#include <vector>

#include "synth.h"

namespace soundtool {

struct ClipReport {
  std::string name;
  Kind kind = Kind::Effect;
  double seconds = 0;
  Levels levels;
};

// Renders all clips of `recipes` into `outDir` (created if missing). Each file is written
// to a temporary name and renamed, so a reader never sees half a clip; a .wav file in the
// folder that no recipe names is removed. Throws RecipeError
// for a bad recipe and std::runtime_error when a file cannot be written.
std::vector<ClipReport> Generate(const std::string& recipes, const std::filesystem::path& outDir);

}  // namespace soundtool
