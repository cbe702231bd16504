#pragma once
// The engine's renderer on SDL_Renderer. The engine decides what to draw (the
// scene's draw list turned into plain draw commands, texts laid out through
// this renderer's font metrics); this class only rasterises those commands
// into the game viewport of a window or an offscreen surface: plain and
// textured quads (upright ones through SDL's copy and fill fast paths, others
// and radial fans as geometry), text runs from a cache of run textures, mask
// clip rectangles.
//
// A frame whose commands equal the last drawn frame's (and whose pictures did
// not change) is not drawn again: frameChanged() tells the window whether
// there is anything new to present.
#include <SDL.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/draw_commands.h"
#include "engine/render/renderer.h"
#include "platform/sdl/font_metrics.h"
#include "platform/sdl/viewport.h"

namespace sdl {

class SdlRenderer final : public engine::Renderer {
 public:
  struct Options {
    SDL_Color background{24, 24, 32, 255};  // inside the viewport, under the scene
    SDL_Color bars{0, 0, 0, 255};           // letterbox bars
    std::string font = kRegularFont;
    std::string boldFont = kBoldFont;
    std::size_t spriteCacheBytes = std::size_t{256} << 20;  // budget of resident sprite textures
    std::size_t textCacheEntries = 512;
    // Text textures kept, in bytes: the texts of the screens in use; most
    // others are counts and timers that changed and are not drawn again.
    std::size_t textCacheBytes = std::size_t{4} << 20;
    // Pictures made on worker threads and prepared ahead from the scene (the
    // window); else each is made on the frame that first draws it (offscreen).
    bool asyncPictures = false;
    // Milliseconds of each frame that may go to uploading finished pictures.
    double uploadBudgetMs = 4;
    // The target keeps its pixels between frames (the software renderer's
    // window surface): only the part that changed is drawn again.
    bool partialRedraw = false;
    // The surface a software renderer made with SDL_CreateSoftwareRenderer
    // draws into (a window's software renderer finds its own): turned
    // pictures are then drawn straight into it, filtered, instead of
    // through SDL's triangles.
    SDL_Surface* target = nullptr;
    // Drawing into such a surface: the pixels of a frame's first commands
    // (a backdrop and the fills over it) are kept once they stayed the same
    // for a few frames, and copied instead of drawn while frames begin with them.
    bool keepBottom = true;
    // A picture drawn magnified this long is rasterised anew at that size
    // (with asyncPictures); `clock` (seconds) replaces the steady clock in tests.
    double remakeAfterSeconds = 1;
    std::function<double()> clock;
    // A folder where packed pictures are kept between launches and read back
    // instead of made again (raster_disk_cache.h); empty: made at every start.
    std::string pictureCacheFolder;
    // Pictures far bigger than the viewport drawn in tiles (engine::Tiling),
    // so that only the tiles on and near the screen hold textures.
    bool tileBigPictures = true;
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

  // Builds the frame's commands and, when they differ from the last drawn
  // frame, clears the target (bars and background) and draws them; the
  // caller presents when frameChanged().
  void Render(engine::Scene& scene) override;
  // Draws the next frame even if it equals the last (the window was exposed or resized).
  void Invalidate();
  bool frameChanged() const;
  // The parts of the target the last drawn frame changed (target pixels),
  // apart where apart they are fewer pixels, and whether that was all of it;
  // a window that keeps its pixels presents only those parts.
  std::vector<SDL_Rect> redrawn() const;
  bool redrewAll() const;
  // The commands of the last frame built.
  const engine::DrawFrame& lastFrame() const;

  // A line drawn in the upper-left corner above the scene (the FPS counter); empty for none.
  void SetOverlayText(std::string text);

  // Pictures still being made on the workers; FinishPictures waits for them.
  bool picturesBusy() const;
  void FinishPictures();

  struct Stats {
    std::size_t drawCalls = 0;      // in the last frame
    std::size_t spriteTextures = 0;
    std::size_t tileTextures = 0;    // of which tiles of pictures drawn in tiles
    std::size_t rasterisations = 0;  // SVG rasterisations since the start
    std::size_t inflations = 0;
    std::size_t pictureDiskReads = 0;  // rasters read back from the picture cache folder since the start
    std::size_t textRenders = 0;    // text textures made since the start
    std::size_t framesDrawn = 0;
    std::size_t bottomsKept = 0;  // times the bottom of the screen was kept (Options::keepBottom)
  };
  Stats stats() const;

  // What the last Render call spent and did (the frame report's worst frames).
  struct FrameCost {
    double buildMs = 0;   // the draw commands built (texts laid out)
    double uploadMs = 0;  // finished pictures uploaded
    double drawMs = 0;    // drawing, the software renderer's flush included
    bool drawn = false, whole = false;  // drawn at all; the whole viewport
    long long redrawnPixels = 0;
    std::size_t commands = 0, uploads = 0, inflations = 0, rasterisations = 0, textRenders = 0;
    // Target pixels (within the redrawn part) of pictures copied at their own
    // size, copied resampled, and of the boxes of triangles SDL drew.
    long long copiedPixels = 0, resampledPixels = 0, trianglePixels = 0;
    long long turnedPixels = 0;  // boxes of turned pictures drawn by our own rasteriser
    // Commands at the bottom of the frame drawn by copying their kept pixels
    // (copiedPixels counts the copy), or kept as this frame drew them.
    std::size_t keptCommands = 0;
    bool keptBottomMade = false;
    // With SetProfiling(true): the commands that took longest to draw
    // ("Sprites/Victory/rays, triangles 6.1 ms"), costliest first.
    std::vector<std::string> costliest;
  };
  const FrameCost& lastCost() const;
  // Times every draw command on its own (each is flushed as it is drawn,
  // which costs a little): the frame report's worst frames name them.
  void SetProfiling(bool on);

  SDL_Renderer* sdl() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sdl
