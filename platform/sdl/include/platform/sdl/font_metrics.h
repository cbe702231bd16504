#pragma once
// The game's font (DejaVu Sans, and its bold face) through SDL2_ttf: fonts
// opened per pixel size, and the engine's FontMetrics on them, so the engine
// lays texts out with the font that draws them. Needs no display: tests
// measure the shipped texts with it.
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/render/font_metrics.h"

namespace sdl {

inline constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class FontSet {
 public:
  FontSet(std::string regularPath = kRegularFont, std::string boldPath = kBoldFont);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  // An open font holds its face, its shaper and its glyphs (some 150 KB);
  // sizes come and go with animations, so past this many open, those not
  // used for kIdleTrims trims are closed, least recently used first.
  static constexpr std::size_t kKeptOpen = 16;
  static constexpr std::uint64_t kIdleTrims = 120;
  // The font at a pixel size, or null when the font file cannot be opened
  // (logged once; bold falls back to regular).
  TTF_Font* Get(int pixelSize, bool bold);
  // Called once a frame, before any Get: closes fonts as above; fonts got
  // since the last call stay valid until the next.
  void Trim();
  std::size_t open() const { return fonts_.size(); }

 private:
  struct Open {
    TTF_Font* font = nullptr;
    std::uint64_t used = 0;  // the trim count when it was last got
  };
  std::string regular_, bold_;
  std::map<std::pair<int, bool>, Open> fonts_;
  std::uint64_t trims_ = 0;
  bool failed_[2] = {false, false};
  bool ttf_ = false;
};

class TtfFontMetrics final : public engine::FontMetrics {
 public:
  explicit TtfFontMetrics(FontSet& fonts) : fonts_(fonts) {}
  Face Metrics(int pixelSize, bool bold) override;
  int Width(std::string_view utf8, int pixelSize, bool bold) override;

 private:
  FontSet& fonts_;
  std::string buffer_;
};

}  // namespace sdl
