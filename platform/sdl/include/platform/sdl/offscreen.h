#pragma once
// A software renderer drawing into a plain SDL surface: screenshots, tests
// and benchmarks. Needs no display and no video subsystem.
#include <SDL.h>

#include <string>

namespace sdl {

class OffscreenTarget {
 public:
  OffscreenTarget(int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  int width() const { return surface_ ? surface_->w : 0; }
  int height() const { return surface_ ? surface_->h : 0; }

  // Carries out every queued drawing command, so the surface holds the frame.
  void Flush();
  // The colour at a surface pixel (y down, origin top-left); transparent black outside.
  SDL_Color PixelAt(int x, int y) const;
  // Writes the surface as a PNG; false (and logged) when it cannot.
  bool SavePng(const std::string& file);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace sdl
