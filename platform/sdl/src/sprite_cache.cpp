#include "sprite_cache.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/res/resources.h"

namespace sdl {

SpriteCache::SpriteCache(SDL_Renderer* renderer, std::size_t maxBytes) : renderer_(renderer), maxBytes_(maxBytes) {}

SpriteCache::~SpriteCache() { Clear(); }

void SpriteCache::Clear() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  entries_.clear();
  lru_.clear();
  bytes_ = 0;
}

int SpriteCache::StepSize(float pixels) {
  if (!(pixels > 0)) return kSizeStep;
  const int px = static_cast<int>(std::ceil(pixels - 0.01f));
  const int stepped = (px + kSizeStep - 1) / kSizeStep * kSizeStep;
  return std::clamp(stepped, kSizeStep, kMaxSide);
}

SDL_Texture* SpriteCache::Get(const engine::Sprite& sprite, float pixelW, float pixelH) {
  const bool vector = sprite.isVector();
  const int w = vector ? StepSize(pixelW) : 0;
  const int h = vector ? StepSize(pixelH) : 0;
  std::string key = sprite.file();
  key += '@';
  key += std::to_string(w);
  key += 'x';
  key += std::to_string(h);
  if (auto it = entries_.find(key); it != entries_.end()) {
    lru_.splice(lru_.begin(), lru_, it->second.lru);
    return it->second.texture;
  }
  if (failed_.count(sprite.file())) return nullptr;
  SDL_Texture* t = Load(sprite, w, h);
  if (!t) {
    failed_.insert(sprite.file());
    return nullptr;
  }
  int tw = 0, th = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
  const std::size_t bytes = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4;
  Evict(bytes);
  lru_.push_front(key);
  entries_.emplace(std::move(key), Entry{t, bytes, lru_.begin()});
  bytes_ += bytes;
  return t;
}

SDL_Texture* SpriteCache::Load(const engine::Sprite& sprite, int w, int h) {
  SDL_Surface* s = nullptr;
  if (sprite.isVector()) {
    if (SDL_RWops* rw = SDL_RWFromFile(sprite.file().c_str(), "rb")) {
      s = IMG_LoadSizedSVG_RW(rw, w, h);
      SDL_RWclose(rw);
    }
  } else {
    s = IMG_Load(sprite.file().c_str());
  }
  if (!s) {
    engine::Log::Warning("Sprite " + sprite.path() + " (" + sprite.file() + ") cannot be loaded: " + IMG_GetError());
    return nullptr;
  }
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  SDL_FreeSurface(s);
  if (!t) {
    engine::Log::Warning("Sprite " + sprite.path() + ": no texture: " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // Sprites are drawn a little off their raster size (the size step, bitmaps
  // at any size): filtered, not pixel-dropped.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  return t;
}

void SpriteCache::Evict(std::size_t incoming) {
  // Keep at least the texture being added, even when it alone is over the bound.
  while (!lru_.empty() && bytes_ + incoming > maxBytes_) {
    auto it = entries_.find(lru_.back());
    bytes_ -= it->second.bytes;
    SDL_DestroyTexture(it->second.texture);
    entries_.erase(it);
    lru_.pop_back();
  }
}

}  // namespace sdl
