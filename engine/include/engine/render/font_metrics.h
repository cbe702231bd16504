#pragma once
// What the engine needs to know of a font to lay text out: the vertical
// metrics of a face at a pixel size and the advance width of a string. The
// platform implements it with the font it draws with, so the layout the
// engine computes is the one that is drawn (and tests can measure texts with
// the real font without a display).
#include <string_view>

namespace engine {

class FontMetrics {
 public:
  struct Face {
    int ascent = 0;    // pixels above the baseline
    int descent = 0;   // pixels below the baseline (positive)
    int lineSkip = 0;  // recommended distance between baselines
    int height = 0;    // height of a rendered run of text
  };
  virtual ~FontMetrics() = default;
  virtual Face Metrics(int pixelSize, bool bold) = 0;
  // Width in pixels of a run of UTF-8 text drawn on one line.
  virtual int Width(std::string_view utf8, int pixelSize, bool bold) = 0;
};

// A stand-in with simple fixed proportions (every character 0.5 of the pixel
// size wide), for engine tests that need a layout but no particular font.
class FixedFontMetrics final : public FontMetrics {
 public:
  Face Metrics(int pixelSize, bool bold) override;
  int Width(std::string_view utf8, int pixelSize, bool bold) override;
};

}  // namespace engine
