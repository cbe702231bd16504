#pragma once
// Whole files read and written as bytes, for tests that set up a player's
// data folder or read back what the game wrote.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kp_test {

// The file's bytes; empty when it is missing or unreadable.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces the file with `text`, making its folders first.
inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace kp_test
