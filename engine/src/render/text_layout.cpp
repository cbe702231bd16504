/*
 * Turns a text request into a block of positioned pieces. LayoutText chooses the font size, and
 * LayoutAt feeds each run, split at newlines, to a Layouter that wraps words into lines. LayoutAt
 * then places those lines from top to bottom. Wrapping must be finished before placing, because a
 * line's baseline depends on its tallest piece and alignment depends on the widest line.
 * TextRequest builds the request from a Text and its transform, and TextLayoutCache reuses blocks
 * for equal requests.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/text.h"

namespace engine {

// The ascent is four fifths of the size, rounded up, and the descent is the rest, so the two add
// up to pixelSize. Size 16 gives 13 and 3, with a line skip of 18.
FontMetrics::Face FixedFontMetrics::Metrics(int pixelSize, bool) {
  const int ascent = (pixelSize * 4 + 4) / 5, descent = pixelSize - ascent;
  return {ascent, descent, pixelSize + pixelSize / 6, pixelSize};
}

int FixedFontMetrics::Width(std::string_view utf8, int pixelSize, bool) {
  int chars = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so this counts code points.
  for (unsigned char ch : utf8)
    if ((ch & 0xC0) != 0x80) ++chars;
  // Multiplying before halving keeps the odd pixel: 3 characters at size 15 give 22, not 21.
  return chars * pixelSize / 2;
}

namespace {

// Index just past the character at i, which must be below s.size(). It moves at least one byte
// even on malformed input, so loops built on it end.
std::size_t Utf8Next(std::string_view s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

struct Piece {
  std::string text;
  int px;
};

struct Line {
  std::vector<Piece> pieces;
  int width = 0;  // with the spaces after each word, as measured while wrapping
  int ascent = 0, descent = 0, skip = 0;
  bool HasText() const { return !pieces.empty(); }
};

class Layouter {
 public:
  // Starts with one line, as the other methods use lines_.back() unchecked.
  Layouter(FontMetrics& m, bool bold, int wrap) : m_(m), bold_(bold), wrap_(wrap) { lines_.emplace_back(); }

  void NewLine(int px) {
    lines_.emplace_back();
    // Gives the line a height even if no text follows, so blank lines take up space.
    Note(px);
  }

  void Segment(int px, std::string_view seg) {
    Note(px);
    std::size_t i = 0;
    while (i < seg.size()) {
      // A token is a word and the spaces after it.
      std::size_t wordEnd = seg.find(' ', i);
      if (wordEnd == std::string_view::npos) wordEnd = seg.size();
      // Only a segment's first token can start with spaces, since later ones belong to the word
      // before them. They are added without a wrap check.
      if (wordEnd == i) {  // leading spaces
        wordEnd = seg.find_first_not_of(' ', i);
        if (wordEnd == std::string_view::npos) wordEnd = seg.size();
        Append(px, seg.substr(i, wordEnd - i));
        i = wordEnd;
        continue;
      }
      std::size_t tokenEnd = seg.find_first_not_of(' ', wordEnd);
      if (tokenEnd == std::string_view::npos) tokenEnd = seg.size();
      Word(px, seg.substr(i, wordEnd - i), seg.substr(wordEnd, tokenEnd - wordEnd));
      i = tokenEnd;
    }
  }

  std::vector<Line>& lines() { return lines_; }
  int Measure(int px, std::string_view s) { return s.empty() ? 0 : m_.Width(s, px, bold_); }
  FontMetrics::Face Face(int px) { return m_.Metrics(px, bold_); }
  bool brokeWord = false;

 private:
  void Note(int px) {
    const FontMetrics::Face f = Face(px);
    Line& l = lines_.back();
    l.ascent = std::max(l.ascent, f.ascent);
    l.descent = std::max(l.descent, f.descent);
    l.skip = std::max(l.skip, f.lineSkip);
  }

  void Word(int px, std::string_view word, std::string_view spaces) {
    const int ww = Measure(px, word);
    // The spaces after the word are left out of the test, so they may hang over the edge. With
    // wrap 50 and width 30, a word of 20 stays on the line.
    if (wrap_ > 0 && lines_.back().HasText() && lines_.back().width + ww > wrap_) NewLine(px);
    if (wrap_ > 0 && ww > wrap_) {
      brokeWord = true;
      // Wider than the rectangle on its own: break between characters.
      std::string part;
      for (std::size_t i = 0; i < word.size();) {
        const std::size_t n = Utf8Next(word, i);
        std::string next = part;
        next.append(word.substr(i, n - i));
        // A line takes at least one character, however narrow the wrap. With 5 pixel characters
        // and wrap 20, "abcdef" becomes "abcd" and "ef".
        if (!part.empty() && lines_.back().width + Measure(px, next) > wrap_) {
          Append(px, part);
          NewLine(px);
          part.assign(word.substr(i, n - i));
        } else {
          part = std::move(next);
        }
        i = n;
      }
      part.append(spaces);
      Append(px, part);
      return;
    }
    std::string token(word);
    token.append(spaces);
    Append(px, token);
  }

  void Append(int px, std::string_view s) {
    if (s.empty()) return;
    Line& line = lines_.back();
    // Neighbouring text of one size becomes a single piece, even across runs.
    if (!line.pieces.empty() && line.pieces.back().px == px)
      line.pieces.back().text.append(s);
    else
      line.pieces.push_back({std::string(s), px});
    line.width += Measure(px, s);
    Note(px);
  }

  FontMetrics& m_;
  bool bold_;
  int wrap_;
  std::vector<Line> lines_;
};

}  // namespace

namespace {

// The block with every run's size multiplied by size / request.fontSize.
TextBlock LayoutAt(const TextLayoutRequest& r, FontMetrics& metrics, int size) {
  TextBlock out;
  out.fontSize = size;
  const float k = r.fontSize > 0 ? static_cast<float>(size) / static_cast<float>(r.fontSize) : 1.0f;
  Layouter layout(metrics, r.bold, r.wrapWidth);
  bool any = false;
  for (const auto& run : Text::ParseRuns(std::string(r.text), r.fontSize, r.richText)) {
    // A run of size 20 in a 40 point request laid out at 30 becomes 15, then 30 at scale 2.
    const int px = std::clamp(static_cast<int>(std::lround(static_cast<float>(run.size) * k * r.scale)), 1, 512);
    std::size_t start = 0;
    for (;;) {
      const std::size_t nl = run.text.find('\n', start);
      // Empty segments are passed on too: "a\n\nb" makes three lines.
      layout.Segment(px, std::string_view(run.text).substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      any = true;
      if (nl == std::string::npos) break;
      layout.NewLine(px);
      start = nl + 1;
    }
  }
  out.brokeWord = layout.brokeWord;
  if (!any) return out;

  // Spaces at the end of a line do not count for its width or alignment.
  struct Placed {
    std::size_t firstPiece;
    int width;
  };
  std::vector<Placed> lineInfo;
  int top = 0;
  for (Line& line : layout.lines()) {
    if (!line.pieces.empty()) {
      std::string& last = line.pieces.back().text;
      // For a piece of spaces only, npos + 1 wraps to 0 and the whole text is erased; the loop
      // below then skips it.
      last.erase(last.find_last_not_of(' ') + 1);
    }
    Placed placed{out.pieces.size(), 0};
    const int baseline = top + line.ascent;
    for (const Piece& p : line.pieces) {
      if (p.text.empty()) continue;
      const FontMetrics::Face f = layout.Face(p.px);
      TextPiece tp;
      tp.offset = static_cast<std::uint32_t>(out.text.size());
      tp.length = static_cast<std::uint32_t>(p.text.size());
      tp.pixelSize = p.px;
      tp.bold = r.bold;
      tp.x = placed.width;
      // Pieces of a line share one baseline, so smaller ones start lower.
      tp.y = baseline - f.ascent;
      tp.width = layout.Measure(p.px, p.text);
      tp.height = f.height;
      out.text += p.text;
      out.pieces.push_back(tp);
      placed.width += tp.width;
    }
    lineInfo.push_back(placed);
    out.width = std::max(out.width, placed.width);
    // The larger value keeps lines from overlapping when a font's skip is less than its ascent
    // plus descent.
    top += std::max(line.skip, line.ascent + line.descent);
  }
  out.height = top;
  out.lines = static_cast<int>(lineInfo.size());
  for (std::size_t i = 0; i < lineInfo.size(); ++i) {
    const std::size_t end = i + 1 < lineInfo.size() ? lineInfo[i + 1].firstPiece : out.pieces.size();
    // Column 0 keeps lines left, 1 centres them and 2 moves them right: 30 spare pixels shift by
    // 0, 15 or 30.
    const int shift = (out.width - lineInfo[i].width) * r.alignColumn / 2;
    for (std::size_t k = lineInfo[i].firstPiece; k < end; ++k) out.pieces[k].x += shift;
  }
  if (out.width <= 0 || out.height <= 0) out.pieces.clear();
  return out;
}

bool Fits(const TextBlock& b, const TextLayoutRequest& r) { return !b.brokeWord && b.height <= r.fitHeight; }

}  // namespace

// Tries sizes downwards one at a time, so the first fit is the largest. If none fits, the smallest
// size tried is returned.
TextBlock LayoutText(const TextLayoutRequest& r, FontMetrics& metrics) {
  TextBlock full = LayoutAt(r, metrics, r.fontSize);
  if (r.fitHeight <= 0 || Fits(full, r)) return full;
  // Without a minimum this equals fontSize and the loop does not run. Size 20 with minimum 12
  // tries 19 down to 12.
  const int lowest = std::max(1, std::min(r.minFontSize > 0 ? r.minFontSize : r.fontSize, r.fontSize));
  TextBlock b;
  for (int size = r.fontSize - 1; size >= lowest; --size) {
    b = LayoutAt(r, metrics, size);
    if (Fits(b, r)) return b;
  }
  return r.fontSize - 1 >= lowest ? b : full;
}

TextLayoutRequest TextRequest(const Text& text, const Affine& localToWorld) {
  const Vec2 s = localToWorld.ScaleFactors();
  TextLayoutRequest req;
  req.text = text.text;
  req.fontSize = text.fontSize;
  req.scale = s.y;
  req.bold = text.bold;
  req.richText = text.richText;
  // At least 1, because Layouter takes 0 as no wrapping; fitHeight below has the same floor, as 0
  // would turn fitting off.
  req.wrapWidth = std::max(1, static_cast<int>(std::lround(text.transform().rect().width * s.x)));
  req.alignColumn = static_cast<int>(text.alignment) % 3;
  if (text.bestFit) {
    req.fitHeight = std::max(1, static_cast<int>(std::lround(text.transform().rect().height * s.y)));
    req.minFontSize = text.MinimumFontSize();
  }
  return req;
}

const TextBlock& TextLayoutCache::Get(const TextLayoutRequest& r, FontMetrics& metrics) {
  // Blocks hold measurements of one FontMetrics, told apart by address, so another one empties the
  // cache.
  if (metrics_ != &metrics) {
    Clear();
    metrics_ = &metrics;
  }
  key_.clear();
  key_ += std::to_string(r.fontSize);
  key_ += ':';
  // Scales that round to the same thousandth share a block: 1.2501 and 1.2504 both give 1250.
  key_ += std::to_string(std::lround(r.scale * 1000));
  key_ += ':';
  key_ += std::to_string(r.wrapWidth);
  key_ += r.bold ? 'b' : 'r';
  key_ += r.richText ? 'm' : 'p';
  key_ += static_cast<char>('0' + r.alignColumn);
  key_ += ':';
  key_ += std::to_string(r.fitHeight);
  key_ += ',';
  key_ += std::to_string(r.minFontSize);
  key_ += ':';
  // The text goes last, so nothing in it can be mistaken for another field. Any new request field
  // that affects layout must be added to the key.
  key_ += r.text;
  if (const TextBlock* known = blocks_.Find(key_)) return *known;
  return blocks_.Insert(key_, LayoutText(r, metrics));
}

}  // namespace engine
