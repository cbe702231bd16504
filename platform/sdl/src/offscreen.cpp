/*
 * Draws into a surface in memory through SDL's software renderer, so a frame can be read pixel by
 * pixel or saved as PNG without a window. Creation may leave the surface or the renderer null, and
 * the methods check what they need.
 */
#include "platform/sdl/offscreen.h"

#include <SDL_image.h>

#include <cstring>

#include "engine/core/log.h"

namespace sdl {

OffscreenTarget::OffscreenTarget(int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    engine::Log::Error(std::string("Offscreen surface: ") + SDL_GetError());
    return;
  }
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (!renderer_) engine::Log::Error(std::string("Software renderer: ") + SDL_GetError());
}

OffscreenTarget::~OffscreenTarget() {
  // The renderer draws into the surface, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

void OffscreenTarget::Flush() {
  if (renderer_) SDL_RenderFlush(renderer_);
}

// Reads the surface as it stands; queued drawing shows only after Flush. Outside the surface the
// result is transparent black.
SDL_Color OffscreenTarget::PixelAt(int x, int y) const {
  SDL_Color c{0, 0, 0, 0};
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return c;
  SDL_LockSurface(surface_);
  Uint32 px = 0;
  // Rows lie pitch bytes apart, which may exceed width * 4: pixel (3, 2) starts at 2 * pitch + 12.
  std::memcpy(&px, static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4, sizeof px);
  SDL_GetRGBA(px, surface_->format, &c.r, &c.g, &c.b, &c.a);
  SDL_UnlockSurface(surface_);
  return c;
}

bool OffscreenTarget::SavePng(const std::string& file) {
  if (!surface_) return false;
  Flush();
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    engine::Log::Error("Could not write " + file + ": " + IMG_GetError());
    return false;
  }
  return true;
}

}  // namespace sdl
