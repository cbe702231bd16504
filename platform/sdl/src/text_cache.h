#pragma once
// Fonts by pixel size, the engine's font metrics on them, and text runs as
// textures. The engine lays texts out (engine/render/text_layout.h) through
// TtfFontMetrics; the renderer only turns each run of one size into a white
// texture once (TTF_RenderUTF8_Blended) and tints it when drawing, so colour
// changes, fades and outlines reuse it. The run cache is bounded and drops the
// least recently used first.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/lru_map.h"
#include "platform/sdl/font_metrics.h"

namespace sdl {

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;  // pixels
};

class TextRunCache {
 public:
  TextRunCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t maxEntries, std::size_t maxBytes);
  ~TextRunCache();
  TextRunCache(const TextRunCache&) = delete;
  TextRunCache& operator=(const TextRunCache&) = delete;

  // The texture of one run of text at a pixel size; null texture for empty text.
  const TextTexture& Get(std::string_view text, int pixelSize, bool bold);

  std::size_t renders() const { return renders_; }  // textures made so far
  void Clear() { entries_.Clear(); }

 private:
  struct Entry {
    TextTexture tex;
    std::size_t bytes;
  };

  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0, renders_ = 0;
  std::string key_;
  engine::LruMap<Entry> entries_;  // a dropped entry's texture is destroyed
};

}  // namespace sdl
