/*
 * Writes small SVG files into a temporary assets folder, loads each one as a sprite through
 * Resources and compares the size it reports with the expected one. The assets root is shared by
 * the whole process, so the test borrows it and puts it back at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/res/assets.h"
#include "engine/res/resources.h"

namespace {

// A sprite's natural size comes from its SVG root: width and height, else the viewBox.
TEST(SvgSize, ComesFromTheRootsWidthAndHeightElseItsViewBox) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("kp_svg_size_" + std::to_string(::getpid()));
  fs::create_directories(root / "Resources");
  const std::string before = engine::AssetsRoot();
  engine::SetAssetsRoot(root.string());
  struct Case {
    const char* name;
    // A std::string, since the last case is put together at run time: 5000 spaces push its root
    // past the first 4096 bytes.
    std::string text;
    float w, h;
  } cases[] = {
      {"plain", R"(<svg xmlns="http://www.w3.org/2000/svg" width="120" height="80"><rect/></svg>)", 120, 80},
      {"units", R"(<svg width="64px" height='32.5px'/>)", 64, 32.5f},
      {"viewbox", R"(<svg viewBox="0 0 300 150"><rect/></svg>)", 300, 150},
      {"commas", "<svg\n  viewBox=\"-10,-20, 40,20\"\n>", 40, 20},
      {"zero width falls back", R"(<svg width="0" height="10" viewBox="0 0 7 9">)", 7, 9},
      {"other widths ignored", R"(<svg stroke-width="3" viewBox="0 0 50 60">)", 50, 60},
      {"prolog first", R"(<?xml version="1.0"?><!-- <svgx --><svg width="5" height="6">)", 5, 6},
      {"no root", R"(<svgx width="5" height="6">)", 0, 0},
      {"unclosed value", R"(<svg width="5)", 0, 0},
      {"root past the first 4 KB", "<!--" + std::string(5000, ' ') + "--><svg width=\"5\" height=\"6\">", 0, 0},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "s" + std::to_string(i++);
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before Load reads it.
    std::ofstream(root / "Resources" / (name + ".svg")) << c.text;
    const auto sprite = engine::Resources::Load<engine::Sprite>(name);
    // A file without a usable size still has to give a sprite, one of size 0 × 0.
    ASSERT_TRUE(sprite) << c.name;
    EXPECT_FLOAT_EQ(sprite->size().x, c.w) << c.name;
    EXPECT_FLOAT_EQ(sprite->size().y, c.h) << c.name;
  }
  engine::Resources::ClearCache();
  engine::SetAssetsRoot(before);
  fs::remove_all(root);
}

}  // namespace
