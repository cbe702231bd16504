/*
 * Opens fonts on demand, measures text with them and turns runs of text into cached textures. The
 * font set keeps one open font per weight and changes its size as callers ask, so measuring and
 * rendering both begin by asking it for the size they need. The run cache looks a run up by size,
 * weight and text; on a miss it renders white glyphs, uploads them and evicts old runs until the
 * new one fits its byte budget.
 */
#include "text_cache.h"

#include <algorithm>

#include "engine/core/log.h"

namespace sdl {

// --- fonts ------------------------------------------------------------------

FontSet::FontSet(std::string regularPath, std::string boldPath)
    : regular_(std::move(regularPath)), bold_(std::move(boldPath)) {
  // SDL_ttf counts its users: each font set holds the library open.
  ttf_ = TTF_Init() == 0;
  if (!ttf_) engine::Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
}

FontSet::~FontSet() {
  // Every font is closed before TTF_Quit, which may shut the library down.
  for (Open& f : fonts_) TTF_CloseFont(f.font);
  if (ttf_) TTF_Quit();
}

TTF_Font* FontSet::Get(int pixelSize, bool bold) {
  pixelSize = std::clamp(pixelSize, 1, 512);
  // A weight that once failed to open is not tried again. Bold falls back to regular unless that
  // failed too.
  if (failed_[bold]) return bold && !failed_[0] ? Get(pixelSize, false) : nullptr;
  Open& f = fonts_[bold ? 1 : 0];
  if (f.font && f.size == pixelSize) return f.font;
  // Resizes the shared font in place, so a pointer from an earlier call now has this size too. Use
  // a font before asking for another size.
  if (f.font && TTF_SetFontSize(f.font, pixelSize) == 0) {
    f.size = pixelSize;
    return f.font;
  }
  // Not open yet (or it would not change size: opened afresh at that size).
  const std::string& path = bold ? bold_ : regular_;
  TTF_Font* opened = TTF_OpenFont(path.c_str(), pixelSize);
  if (!opened) {
    engine::Log::Error("Font " + path + " cannot be opened: " + TTF_GetError());
    failed_[bold] = true;
    return bold && !failed_[0] ? Get(pixelSize, false) : nullptr;
  }
  TTF_CloseFont(f.font);
  f = {opened, pixelSize};
  return opened;
}

engine::FontMetrics::Face TtfFontMetrics::Metrics(int pixelSize, bool bold) {
  TTF_Font* f = fonts_.Get(pixelSize, bold);
  if (!f) return {};
  // SDL_ttf gives the descent as a negative number below the baseline; the sign is turned here.
  return {TTF_FontAscent(f), -TTF_FontDescent(f), TTF_FontLineSkip(f), TTF_FontHeight(f)};
}

int TtfFontMetrics::Width(std::string_view utf8, int pixelSize, bool bold) {
  TTF_Font* f = fonts_.Get(pixelSize, bold);
  if (!f || utf8.empty()) return 0;
  // A string_view need not end in a zero byte, which TTF_SizeUTF8 relies on.
  buffer_.assign(utf8);
  int w = 0, h = 0;
  TTF_SizeUTF8(f, buffer_.c_str(), &w, &h);
  return w;
}

// --- runs -------------------------------------------------------------------

TextRunCache::TextRunCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t maxEntries, std::size_t maxBytes)
    : renderer_(renderer),
      fonts_(fonts),
      maxBytes_(maxBytes),
      entries_(maxEntries, [this](Entry& e) {
        bytes_ -= e.bytes;
        if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
      }) {}

// Has to run while the renderer still exists, since destroying a renderer frees its textures as
// well.
TextRunCache::~TextRunCache() { Clear(); }

const TextTexture& TextRunCache::Get(std::string_view text, int pixelSize, bool bold) {
  // Size, weight letter, then text, as in "24bHello". The letter ends the digits, so text that
  // starts with a digit cannot be mistaken for part of the size.
  key_.clear();
  key_ += std::to_string(pixelSize);
  key_ += bold ? 'b' : 'r';
  key_ += text;
  if (const Entry* known = entries_.Find(key_)) return known->tex;
  TextTexture t;
  if (TTF_Font* f = fonts_.Get(pixelSize, bold); f && !text.empty()) {
    ++renders_;
    const std::string chars(text);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, chars.c_str(), SDL_Color{255, 255, 255, 255})) {
      t.texture = SDL_CreateTextureFromSurface(renderer_, s);
      if (t.texture) {
        SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
        t.w = s->w;
        t.h = s->h;
      }
      SDL_FreeSurface(s);
    }
  }
  // Four bytes a pixel: a 200 by 30 run counts as 24000. A run without a texture counts as 0 and
  // is cached as well, so a failure is not retried on each draw.
  const std::size_t bytes = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  // The byte bound first; the map keeps to its entry bound as it inserts.
  while (bytes_ + bytes > maxBytes_ && entries_.EvictOldest()) {
  }
  // A run larger than the whole budget is still stored once nothing is left to evict. A later Get
  // may drop this entry and destroy its texture, so callers should not keep the reference.
  bytes_ += bytes;
  return entries_.Insert(key_, Entry{t, bytes}).tex;
}

}  // namespace sdl
