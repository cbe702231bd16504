#pragma once
// Laid-out text as textures. A text is split into runs by its <size=N>
// markup, broken at "\n" and wrapped at word boundaries to its rectangle's
// width, each line aligned inside the block, and drawn in white once; the
// renderer tints the texture with the text's colour (so colour changes and
// outlines reuse it). Textures are kept until the text, its pixel size, its
// width or its alignment changes; the cache is bounded and drops the least
// recently used first.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace sdl {

struct TextRequest {
  std::string text;
  int fontSize = 40;     // design units
  float scale = 1;       // pixels per design unit
  bool bold = false;
  bool richText = true;
  int wrapWidth = 0;     // pixels; 0 for no wrapping
  int alignColumn = 1;   // 0 left, 1 centre, 2 right: how lines sit in the block
};

struct TextTexture {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;  // pixels
};

class FontSet {
 public:
  FontSet(std::string regularPath, std::string boldPath);
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  static constexpr std::size_t kMaxOpen = 64;
  // The font at a pixel size, or null when the font file cannot be opened.
  TTF_Font* Get(int pixelSize, bool bold);
  // Closes every font once too many are open; fonts got before stay valid until then.
  void Trim();

 private:
  std::string regular_, bold_;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  bool failed_[2] = {false, false};
};

class TextCache {
 public:
  TextCache(SDL_Renderer* renderer, FontSet& fonts, std::size_t maxEntries, std::size_t maxBytes);
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The texture of a laid-out text; its texture is null for empty text.
  const TextTexture& Get(const TextRequest& request);

  std::size_t count() const { return entries_.size(); }
  std::size_t renders() const { return renders_; }  // textures made so far
  void Clear();

 private:
  struct Entry {
    TextTexture tex;
    std::size_t bytes;
    std::list<std::string>::iterator lru;
  };
  TextTexture Render(const TextRequest& request);
  void Evict(std::size_t incoming);

  SDL_Renderer* renderer_;
  FontSet& fonts_;
  std::size_t maxEntries_, maxBytes_;
  std::size_t bytes_ = 0, renders_ = 0;
  std::list<std::string> lru_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace sdl
