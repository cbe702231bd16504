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
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (ttf_) TTF_Quit();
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

engine::FontMetrics::Face TtfFontMetrics::Metrics(int pixelSize, bool bold) {
  TTF_Font* f = fonts_.Get(pixelSize, bold);
  if (!f) return {};
  return {TTF_FontAscent(f), -TTF_FontDescent(f), TTF_FontLineSkip(f), TTF_FontHeight(f)};
}

int TtfFontMetrics::Width(std::string_view utf8, int pixelSize, bool bold) {
  TTF_Font* f = fonts_.Get(pixelSize, bold);
  if (!f || utf8.empty()) return 0;
  buffer_.assign(utf8);
  int w = 0, h = 0;
  TTF_SizeUTF8(f, buffer_.c_str(), &w, &h);
  return w;
}

// --- runs -------------------------------------------------------------------

TextRunCache::TextRunCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t maxEntries, std::size_t maxBytes)
    : renderer_(renderer), fonts_(fonts), maxEntries_(maxEntries), maxBytes_(maxBytes) {}

TextRunCache::~TextRunCache() { Clear(); }

void TextRunCache::Clear() {
  for (auto& [key, e] : entries_)
    if (e.tex.texture) SDL_DestroyTexture(e.tex.texture);
  entries_.clear();
  lru_.clear();
  bytes_ = 0;
}

const TextTexture& TextRunCache::Get(std::string_view text, int pixelSize, bool bold) {
  key_.clear();
  key_ += std::to_string(pixelSize);
  key_ += bold ? 'b' : 'r';
  key_ += text;
  if (auto it = entries_.find(key_); it != entries_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.tex;
  }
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
  const std::size_t bytes = static_cast<std::size_t>(t.w) * static_cast<std::size_t>(t.h) * 4;
  Evict(bytes);
  lru_.push_front(key_);
  auto [it, inserted] = entries_.emplace(key_, Entry{t, bytes, lru_.begin()});
  bytes_ += bytes;
  return it->second.tex;
}

void TextRunCache::Evict(std::size_t incoming) {
  while (!lru_.empty() && (entries_.size() + 1 > maxEntries_ || bytes_ + incoming > maxBytes_)) {
    auto it = entries_.find(lru_.back());
    bytes_ -= it->second.bytes;
    if (it->second.tex.texture) SDL_DestroyTexture(it->second.tex.texture);
    entries_.erase(it);
    lru_.pop_back();
  }
}

}  // namespace sdl
