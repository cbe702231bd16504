#include "text_cache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/text.h"

namespace sdl {

// --- fonts ------------------------------------------------------------------

FontSet::FontSet(std::string regularPath, std::string boldPath)
    : regular_(std::move(regularPath)), bold_(std::move(boldPath)) {}

FontSet::~FontSet() {
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  if (auto it = fonts_.find({pixelSize, bold}); it != fonts_.end()) return it->second;
  if (failed_[bold]) return bold && !failed_[0] ? Get(pixelSize, false) : nullptr;
  const std::string& path = bold ? bold_ : regular_;
  TTF_Font* f = TTF_OpenFont(path.c_str(), pixelSize);
  if (!f) {
    engine::Log::Error("Font " + path + " cannot be opened: " + TTF_GetError());
    failed_[bold] = true;
    return bold && !failed_[0] ? Get(pixelSize, false) : nullptr;
  }
  fonts_[{pixelSize, bold}] = f;
  return f;
}

void FontSet::Trim() {
  // Sizes come and go with animations; a few dozen open fonts are plenty.
  if (fonts_.size() < kMaxOpen) return;
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  fonts_.clear();
}

// --- layout -----------------------------------------------------------------

namespace {

struct Piece {
  std::string text;
  TTF_Font* font;
};

struct Line {
  std::vector<Piece> pieces;
  int width = 0;  // measured while laying out
  int ascent = 0, descent = 0, skip = 0;
  bool HasText() const { return !pieces.empty(); }
  void Note(TTF_Font* f) {
    ascent = std::max(ascent, TTF_FontAscent(f));
    descent = std::max(descent, -TTF_FontDescent(f));
    skip = std::max(skip, TTF_FontLineSkip(f));
  }
};

int Measure(TTF_Font* f, const std::string& s) {
  if (s.empty()) return 0;
  int w = 0, h = 0;
  TTF_SizeUTF8(f, s.c_str(), &w, &h);
  return w;
}

std::size_t Utf8Next(const std::string& s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

class Layout {
 public:
  explicit Layout(int wrapWidth) : wrap_(wrapWidth) { lines_.emplace_back(); }

  void NewLine(TTF_Font* f) {
    lines_.emplace_back();
    lines_.back().Note(f);
  }

  void Segment(TTF_Font* f, const std::string& seg) {
    lines_.back().Note(f);
    std::size_t i = 0;
    while (i < seg.size()) {
      // A token is a word and the spaces after it.
      std::size_t wordEnd = seg.find(' ', i);
      if (wordEnd == std::string::npos) wordEnd = seg.size();
      if (wordEnd == i) {  // leading spaces
        wordEnd = seg.find_first_not_of(' ', i);
        if (wordEnd == std::string::npos) wordEnd = seg.size();
        Append(f, seg.substr(i, wordEnd - i), 0);
        i = wordEnd;
        continue;
      }
      std::size_t tokenEnd = seg.find_first_not_of(' ', wordEnd);
      if (tokenEnd == std::string::npos) tokenEnd = seg.size();
      Word(f, seg.substr(i, wordEnd - i), seg.substr(wordEnd, tokenEnd - wordEnd));
      i = tokenEnd;
    }
  }

  std::vector<Line>& lines() { return lines_; }

 private:
  void Word(TTF_Font* f, const std::string& word, const std::string& spaces) {
    const int ww = Measure(f, word);
    Line* line = &lines_.back();
    if (wrap_ > 0 && line->HasText() && line->width + ww > wrap_) {
      NewLine(f);
      line = &lines_.back();
    }
    if (wrap_ > 0 && ww > wrap_) {
      // Wider than the rectangle on its own: break between characters.
      std::string part;
      for (std::size_t i = 0; i < word.size();) {
        std::size_t n = Utf8Next(word, i);
        std::string next = part + word.substr(i, n - i);
        if (!part.empty() && lines_.back().width + Measure(f, next) > wrap_) {
          Append(f, part, Measure(f, part));
          NewLine(f);
          part = word.substr(i, n - i);
        } else {
          part = std::move(next);
        }
        i = n;
      }
      Append(f, part + spaces, Measure(f, part + spaces));
      return;
    }
    Append(f, word + spaces, Measure(f, word + spaces));
  }

  void Append(TTF_Font* f, const std::string& s, int width) {
    if (s.empty()) return;
    Line& line = lines_.back();
    if (!line.pieces.empty() && line.pieces.back().font == f)
      line.pieces.back().text += s;
    else
      line.pieces.push_back({s, f});
    line.width += width ? width : Measure(f, s);
    line.Note(f);
  }

  int wrap_;
  std::vector<Line> lines_;
};

}  // namespace

// --- cache ------------------------------------------------------------------

TextCache::TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t maxEntries, std::size_t maxBytes)
    : renderer_(renderer), fonts_(fonts), maxEntries_(maxEntries), maxBytes_(maxBytes) {}

TextCache::~TextCache() { Clear(); }

void TextCache::Clear() {
  for (auto& [key, e] : entries_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  entries_.clear();
  lru_.clear();
  bytes_ = 0;
}

const TextTexture& TextCache::Get(const TextRequest& r) {
  std::string key;
  key.reserve(r.text.size() + 48);
  key += std::to_string(r.fontSize);
  key += ':';
  key += std::to_string(std::lround(r.scale * 1000));
  key += ':';
  key += std::to_string(r.wrapWidth);
  key += r.bold ? 'b' : 'r';
  key += r.richText ? 'm' : 'p';
  key += static_cast<char>('0' + r.alignColumn);
  key += ':';
  key += r.text;
  if (auto it = entries_.find(key); it != entries_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.tex;
  }
  TextTexture t = Render(r);
  const std::size_t bytes = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  Evict(bytes);
  lru_.push_front(key);
  auto [it, inserted] = entries_.emplace(std::move(key), Entry{t, bytes, lru_.begin()});
  bytes_ += bytes;
  return it->second.tex;
}

void TextCache::Evict(std::size_t incoming) {
  while (!lru_.empty() && (entries_.size() + 1 > maxEntries_ || bytes_ + incoming > maxBytes_)) {
    auto it = entries_.find(lru_.back());
    bytes_ -= it->second.bytes;
    if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
    entries_.erase(it);
    lru_.pop_back();
  }
}

TextTexture TextCache::Render(const TextRequest& r) {
  ++renders_;
  fonts_.Trim();  // before the layout, which holds font pointers until the texture is made
  Layout layout(r.wrapWidth);
  bool any = false;
  for (const auto& run : engine::Text::ParseRuns(r.text, r.fontSize, r.richText)) {
    const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(run.size) * r.scale)));
    TTF_Font* f = fonts_.Get(px, r.bold);
    if (!f) continue;
    std::size_t start = 0;
    for (;;) {
      std::size_t nl = run.text.find('\n', start);
      layout.Segment(f, run.text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
      any = true;
      if (nl == std::string::npos) break;
      layout.NewLine(f);
      start = nl + 1;
    }
  }
  if (!any) return {};

  // Render every piece; spaces at the end of a line do not count for alignment.
  struct Drawn {
    SDL_Surface* s;
    TTF_Font* f;
  };
  std::vector<std::vector<Drawn>> drawn;
  std::vector<int> widths;
  int blockW = 0, blockH = 0;
  const SDL_Color white{255, 255, 255, 255};
  for (Line& line : layout.lines()) {
    if (!line.pieces.empty()) {
      std::string& last = line.pieces.back().text;
      last.erase(last.find_last_not_of(' ') + 1);
    }
    std::vector<Drawn> row;
    int w = 0;
    for (const Piece& p : line.pieces) {
      if (p.text.empty()) continue;
      SDL_Surface* s = TTF_RenderUTF8_Blended(p.font, p.text.c_str(), white);
      if (!s) continue;
      w += s->w;
      row.push_back({s, p.font});
    }
    drawn.push_back(std::move(row));
    widths.push_back(w);
    blockW = std::max(blockW, w);
    blockH += std::max(line.skip, line.ascent + line.descent);
  }
  TextTexture out;
  if (blockW > 0 && blockH > 0) {
    SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
    if (block) {
      SDL_FillRect(block, nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
      int top = 0;
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        const Line& line = layout.lines()[i];
        int x = (blockW - widths[i]) * r.alignColumn / 2;
        const int baseline = top + line.ascent;
        for (const Drawn& d : drawn[i]) {
          SDL_Rect dst{x, baseline - TTF_FontAscent(d.f), d.s->w, d.s->h};
          // Pieces sit side by side, so a plain copy keeps the glyphs' own alpha.
          SDL_SetSurfaceBlendMode(d.s, SDL_BLENDMODE_NONE);
          SDL_BlitSurface(d.s, nullptr, block, &dst);
          x += d.s->w;
        }
        top += std::max(line.skip, line.ascent + line.descent);
      }
      out.texture = SDL_CreateTextureFromSurface(renderer_, block);
      if (out.texture) {
        SDL_SetTextureBlendMode(out.texture, SDL_BLENDMODE_BLEND);
        out.w = blockW;
        out.h = blockH;
      }
      SDL_FreeSurface(block);
    }
  }
  for (auto& row : drawn)
    for (auto& d : row) SDL_FreeSurface(d.s);
  return out;
}

}  // namespace sdl
