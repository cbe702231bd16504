#pragma once
// Sprite textures by (file, raster size). Vector sprites (SVG) are rasterised
// at the size they are drawn, rounded up to a step so that small changes of
// size share one texture; bitmaps (PNG) are loaded once at their own size.
// The cache is bounded by total pixel bytes and drops the least recently used
// textures first. A file that cannot be loaded is logged once and then drawn
// as nothing.
#include <SDL.h>

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {
class Sprite;
}

namespace sdl {

class SpriteCache {
 public:
  static constexpr int kSizeStep = 16;
  static constexpr int kMaxSide = 4096;

  SpriteCache(SDL_Renderer* renderer, std::size_t maxBytes);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // The texture for `sprite` drawn at about pixelW × pixelH, or null when the
  // file cannot be loaded.
  SDL_Texture* Get(const engine::Sprite& sprite, float pixelW, float pixelH);

  // The raster size a vector sprite drawn at `pixels` gets.
  static int StepSize(float pixels);

  std::size_t bytes() const { return bytes_; }
  std::size_t count() const { return entries_.size(); }
  void Clear();

 private:
  struct Entry {
    SDL_Texture* texture;
    std::size_t bytes;
    std::list<std::string>::iterator lru;
  };
  SDL_Texture* Load(const engine::Sprite& sprite, int w, int h);
  void Evict(std::size_t incoming);

  SDL_Renderer* renderer_;
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::list<std::string> lru_;  // front: most recently used
  std::unordered_map<std::string, Entry> entries_;
  std::unordered_set<std::string> failed_;
};

}  // namespace sdl
