#pragma once
// The engine's renderer on SDL_Renderer: draws the live scene in draw-list
// order into the game viewport of a window or an offscreen surface.
//
// Images (sprite or plain colour, tinted, group opacity, rotation and scale
// from the world transform, horizontal / vertical / radial fills), texts
// (DejaVu Sans through SDL2_ttf: alignment, "\n", word wrap, <size=N> runs,
// outline), skeletal figures (their current sprite in their current pose) and
// mask clip rectangles.
#include <SDL.h>

#include <cstddef>
#include <memory>
#include <string>

#include "engine/render/renderer.h"
#include "platform/sdl/viewport.h"

namespace sdl {

class SdlRenderer final : public engine::Renderer {
 public:
  struct Options {
    SDL_Color background{24, 24, 32, 255};  // inside the viewport, under the scene
    SDL_Color bars{0, 0, 0, 255};           // letterbox bars
    std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    std::size_t spriteCacheBytes = std::size_t{256} << 20;
    std::size_t textCacheEntries = 512;
    std::size_t textCacheBytes = std::size_t{64} << 20;
  };

  // `renderer` stays owned by the caller and must outlive this object.
  explicit SdlRenderer(SDL_Renderer* renderer);
  SdlRenderer(SDL_Renderer* renderer, Options options);
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // The game viewport inside the target, in target pixels.
  void SetViewport(const Viewport& viewport);
  const Viewport& viewport() const;

  // Clears the target (bars and background) and draws the scene; the caller presents.
  void Render(engine::Scene& scene) override;

  // A line drawn in the upper-left corner above the scene (the FPS counter); empty for none.
  void SetOverlayText(std::string text);

  struct Stats {
    std::size_t drawCalls = 0;      // in the last frame
    std::size_t spriteTextures = 0;
    std::size_t spriteBytes = 0;
    std::size_t textTextures = 0;
    std::size_t textRenders = 0;    // text textures made since the start
  };
  Stats stats() const;

  SDL_Renderer* sdl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sdl
