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
  // The font at a pixel size, or null when the font file cannot be opened
  // (logged once; bold falls back to regular). One font is open per weight,
  // set to the size asked for: an open font holds its face, its shaper's
  // tables and its glyphs (a few hundred KB), and sizes come and go with
  // animations. So the font got is valid until the next Get: use it at once.
  TTF_Font* Get(int pixelSize, bool bold);
  std::size_t open() const { return (fonts_[0].font ? 1 : 0) + (fonts_[1].font ? 1 : 0); }

 private:
  struct Open {
    TTF_Font* font = nullptr;
    int size = 0;  // the pixel size it is set to
  };
  std::string regular_, bold_;
  Open fonts_[2];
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
