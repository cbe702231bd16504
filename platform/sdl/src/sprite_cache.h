#pragma once
// Sprite pictures by the sprite's integer id.
//
// A vector sprite (SVG) is read from its file once and rasterised on a worker
// thread at exactly the pixel size a screen draws it at (known ahead from the
// scene, see engine::CollectSpriteUses, or from the first draw), so an
// upright picture at rest is copied pixel for pixel, never resampled. A
// sprite drawn at very different sizes (a map's background and its thumbnail)
// gets a raster per size, a new one only where the nearest larger raster is
// more than twice the size; every draw in between stretches the nearest one,
// so size animations and pop-ins cost no rasterisation. The main thread only
// unpacks finished rasters into textures, a few milliseconds' worth a frame.
// A picture kept drawn at more than 1.5 times its largest raster both ways
// (not just for a moment of an animation) is rasterised anew at that size,
// again on a worker. A raster keeps the picture's shape: one stretched along
// one axis only, like a rope, keeps its raster.
//
// Memory: every raster is kept compressed (zstd), and textures stay only for
// the pictures drawn recently, within a budget of texture bytes; a picture
// needed again is decompressed from its copy (no rasterisation). Workers make
// a big raster a band of rows at a time, packing each as it is made, so no
// whole raster is ever held on the way. Bitmaps (PNG) are decoded once.
//
// With `readablePixels` (SDL's software renderer) textures are streaming
// ones, whose pixels SDL keeps in plain memory: a picture comes back from its
// copy straight into its texture, and the renderer reads them to draw turned
// and faded pictures itself (soft_quad.h). A picture whose every pixel is
// clear gets no texture at all.
//
// While the store is warming up (the first frames, before the prepared
// pictures are in), a sprite that has no raster yet gets a quick one at a
// quarter of the size each way, so the first frame already shows every
// picture, blurred for a moment.
//
// With a disk folder, every vector raster made is also kept there
// (RasterDiskCache) and read back instead of made at later launches; the
// first frame then reads the pictures it shows from there at once, sharp.
// At the end of a launch that got every prepared picture in, the folder is
// swept: the entries this launch neither made nor read (sizes no longer
// drawn, pictures changed or gone) are removed.
//
// A picture far bigger than the screen is drawn in tiles (the engine decides
// which, engine::Tiling): each tile is a raster of its own, made, kept and
// uploaded like a picture, so only the tiles on and near the screen hold
// textures.
//
// Textures of pictures that no shown object uses any more (their screen was
// hidden) go at once, whatever the budget: ReleaseUnused.
#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/render/draw_commands.h"

namespace engine {
class Sprite;
}

namespace sdl {

class RasterDiskCache;

class SpriteCache {
 public:
  static constexpr int kMaxSide = 4096;

  struct Options {
    std::size_t textureBytes = std::size_t{48} << 20;  // budget of resident textures
    int workers = 2;
    bool readablePixels = false;  // streaming textures whose pixels ReadPixels() gives (software renderer)
    // A picture drawn magnified for this long is rasterised anew at that size.
    double remakeAfterSeconds = 1;
    std::function<double()> clock;  // seconds; the steady clock when empty
    // Where packed rasters are kept between launches (RasterDiskCache); empty: nowhere.
    std::string diskFolder;
  };

  SpriteCache(SDL_Renderer* renderer, Options options);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Asks for a raster of `sprite` to draw it at pixelW × pixelH, ahead of
  // drawing it. `soon`: it is drawn now, so it goes before the others.
  void Prepare(const engine::Sprite& sprite, float pixelW, float pixelH, bool soon);
  // The same for tiles of the picture drawn at pixelW × pixelH; a few tiles
  // of a row at a time are made together, from one rasterisation of the
  // columns they span.
  void PrepareTiles(const engine::Sprite& sprite, float pixelW, float pixelH, const std::vector<engine::PictureTile>& tiles,
                    bool soon);
  // A tile near the screen: made and uploaded ahead (within the upload
  // budget) and kept as though drawn, so a scroll finds it in.
  void KeepNear(const engine::Sprite& sprite, float pixelW, float pixelH, engine::PictureTile tile);

  struct Picture {
    SDL_Texture* texture = nullptr;  // null: not ready yet, or the file cannot be loaded
    bool opaque = false;             // every pixel fully opaque
    int w = 0, h = 0;                // the raster's size
  };
  // The picture to draw `sprite` at about pixelW × pixelH this frame.
  Picture Get(const engine::Sprite& sprite, float pixelW, float pixelH);
  // One tile of the picture drawn at pixelW × pixelH (its raster is the tile's size).
  Picture GetTile(const engine::Sprite& sprite, float pixelW, float pixelH, engine::PictureTile tile);

  // Uploads finished rasters, spending at most `budgetSeconds`; true when a
  // picture that was missing or blurred is now in (the frame must be drawn again).
  bool Pump(double budgetSeconds);
  // The frame is over: textures not drawn lately may go when over budget.
  void EndFrame();
  // Drops the textures of every picture not drawn in the last `notDrawnFor`
  // frames whose sprite is not in `inUse` (sorted ids of the sprites shown
  // objects hold: a picture of a hidden screen is not due back soon), within
  // the budget or not; their packed copies stay, so a screen that comes back
  // unpacks them again. Tiles neither drawn nor kept near in this frame or
  // the last go too. Returns the texture bytes released.
  std::size_t ReleaseUnused(const std::vector<std::uint32_t>& inUse, std::uint64_t notDrawnFor);

  // Whether rasters are still being made.
  bool busy() const;
  // Blocks until every queued raster is made and uploaded (tests, screenshots).
  void Finish();

  // The raster size for a picture of natural size naturalW × naturalH
  // (design units) drawn at pixelW × pixelH: the drawn size in whole pixels
  // when it keeps the picture's shape (within a pixel), else the largest
  // size of the picture's shape that fits it.
  struct Size {
    int w = 0, h = 0;
    bool operator==(const Size&) const = default;
  };
  static Size RasterSize(float naturalW, float naturalH, float pixelW, float pixelH);

  // A readable texture's pixels (ARGB8888): the pointer and the row pitch,
  // valid until the texture is next changed or dropped. False when the
  // texture is not one of those.
  static bool ReadPixels(SDL_Texture* texture, const void*& pixels, int& pitch);

  struct Counts {
    std::size_t rasterisations = 0;  // SVG rasterisations, quick previews included
    std::size_t previews = 0;        // of which quick previews
    std::size_t inflations = 0;      // pictures unpacked from their compressed copy into a texture
    std::size_t uploads = 0;         // textures made
    std::size_t diskReads = 0;       // rasters read back from the disk cache instead of made
  };
  Counts counts() const;
  struct Stats : Counts {
    std::size_t textures = 0, textureBytes = 0, compressedBytes = 0;
    std::size_t tileTextures = 0;  // of `textures`, tiles of pictures drawn in tiles
  };
  Stats stats() const;
  void Clear();

 private:
  struct Source;
  struct Raster;
  struct Entry;
  struct Job;
  struct Result;
  Entry& EntryFor(const engine::Sprite& sprite);
  Raster& AddRaster(Entry& e, Size size);
  Raster& TileRaster(Entry& e, Size full, engine::PictureTile tile, bool& fresh);
  template <class F>
  void ForEachRaster(F&& f);
  void Queue(Entry& e, Raster& r, bool soon);
  void MakeNow(Entry& e, Raster& r);
  bool Upload(Entry& e, Raster& r, const void* pixels, int pitch);
  void DropTexture(Raster& r);
  void MakeRoom(std::size_t incoming);
  void Inflate(Entry& e, Raster& r);
  void WatchMagnified(Entry& e, Size drawn, const Raster& largest);
  double Now() const;
  void WorkerLoop();
  struct Obtained;
  Obtained Obtain(const std::string& path, const std::string& bytes, bool vector, Size asked, engine::PictureTile tile,
                  std::string& error);
  void Sweep();
  void MakeTiles(const Job& job);

  SDL_Renderer* renderer_;
  Options options_;
  std::uint64_t frame_ = 0;
  std::size_t textureBytes_ = 0, resident_ = 0;
  std::unordered_map<std::uint32_t, std::unique_ptr<Entry>> entries_;
  bool warming_ = true;
  std::chrono::steady_clock::time_point started_;

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  int inFlight_ = 0;
  bool stop_ = false;
  static constexpr std::size_t kTrimAfterBytes = std::size_t{2} << 20;
  std::size_t droppedSinceTrim_ = 0;  // texture bytes released since freed memory last went back

  std::vector<std::thread> workers_;
  Counts counts_;
  std::unique_ptr<RasterDiskCache> disk_;
};

}  // namespace sdl
