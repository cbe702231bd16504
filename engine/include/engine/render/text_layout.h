#pragma once
// Lays a Text's string out as lines of runs: <size=N> markup splits it into
// runs of one size, "\n" breaks lines, words wrap at the rectangle's width (a
// word wider than the rectangle breaks between characters), spaces at the end
// of a line do not count, and each line is aligned in the block (left,
// centre, right). Positions are whole pixels from the block's upper-left
// corner; runs of different sizes on a line share its baseline.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/lru_map.h"
#include "engine/core/math.h"
#include "engine/render/font_metrics.h"

namespace engine {

class Text;

struct TextLayoutRequest {
  std::string_view text;
  int fontSize = 40;   // design units
  float scale = 1;     // pixels per design unit
  bool bold = false;
  bool richText = true;
  int wrapWidth = 0;   // pixels; 0 for no wrapping
  int alignColumn = 1; // 0 left, 1 centre, 2 right
  // Shrink to fit: when fitHeight > 0 and the text at fontSize needs more
  // height than fitHeight or breaks a word inside, every run is made smaller
  // in proportion, a pixel of fontSize at a time, down to minFontSize.
  int fitHeight = 0;    // pixels
  int minFontSize = 0;  // design units
};

struct TextPiece {
  std::uint32_t offset = 0, length = 0;  // into TextBlock::text
  int pixelSize = 0;
  bool bold = false;
  int x = 0, y = 0;          // upper-left corner within the block, y down
  int width = 0, height = 0;
  bool operator==(const TextPiece&) const = default;
};

struct TextBlock {
  std::string text;  // every piece's characters, one after another
  std::vector<TextPiece> pieces;
  int width = 0, height = 0;  // pixels
  int lines = 0;
  int fontSize = 0;       // the size (design units) the base runs were laid out at
  bool brokeWord = false; // a word wider than the rectangle was broken between characters
  std::string_view PieceText(const TextPiece& p) const { return std::string_view(text).substr(p.offset, p.length); }
};

// How a Text is laid out when drawn under `localToWorld`: its string, size
// and style at the transform's vertical scale, wrapped at its rectangle's
// width in pixels. The request points into the Text's string.
TextLayoutRequest TextRequest(const Text& text, const Affine& localToWorld);

TextBlock LayoutText(const TextLayoutRequest& request, FontMetrics& metrics);

// Laid-out blocks by their request, so a text that stays the same is laid
// out once; bounded, least recently used dropped first.
class TextLayoutCache {
 public:
  explicit TextLayoutCache(std::size_t maxEntries = 1024) : blocks_(maxEntries) {}
  const TextBlock& Get(const TextLayoutRequest& request, FontMetrics& metrics);
  void Clear() { blocks_.Clear(); }

 private:
  std::string key_;
  LruMap<TextBlock> blocks_;
  FontMetrics* metrics_ = nullptr;
};

}  // namespace engine
