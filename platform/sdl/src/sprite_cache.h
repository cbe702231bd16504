#pragma once
// Sprite pictures by the sprite's integer id: one raster per sprite.
//
// A vector sprite (SVG) is read from its file once and rasterised once, on a
// worker thread, at the largest size the screens draw it at (known ahead from
// the scene, see engine::CollectSpriteUses, or from the first draw); every
// draw stretches that one raster, so size animations and pop-ins cost no
// rasterisation. The main thread only uploads finished rasters as textures,
// a few milliseconds' worth per frame. A sprite later drawn at more than 1.5
// times its raster size both ways is rasterised anew at that size, again on
// a worker (a raster keeps the picture's shape, so one stretched along one
// axis only, like a rope, keeps its raster).
//
// Memory: every raster is also kept compressed (rows delta-coded, then
// deflated), and textures stay only for the sprites drawn recently, within a
// budget of texture bytes; a picture needed again is inflated from its
// compressed copy (no rasterisation). Bitmaps (PNG) are decoded once.
//
// While the store is warming up (the first frames, before the prepared
// pictures are in), a sprite that has no raster yet gets a quick one at a
// quarter of the size each way, so the first frame already shows every
// picture, blurred for a moment.
#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace engine {
class Sprite;
}

namespace sdl {

class SpriteCache {
 public:
  static constexpr int kSizeStep = 16;
  static constexpr int kMaxSide = 4096;

  struct Options {
    std::size_t textureBytes = std::size_t{48} << 20;  // budget of resident textures
    int workers = 2;
  };

  SpriteCache(SDL_Renderer* renderer, Options options);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  // Asks for `sprite`'s raster at least pixelW × pixelH ahead of drawing it.
  // `soon`: it is drawn now, so it goes before the others.
  void Prepare(const engine::Sprite& sprite, float pixelW, float pixelH, bool soon);

  struct Picture {
    SDL_Texture* texture = nullptr;  // null: not ready yet, or the file cannot be loaded
    bool opaque = false;             // every pixel fully opaque
  };
  // The picture to draw `sprite` at about pixelW × pixelH this frame.
  Picture Get(const engine::Sprite& sprite, float pixelW, float pixelH);

  // Uploads finished rasters, spending at most `budgetSeconds`; true when a
  // picture that was missing or blurred is now in (the frame must be drawn again).
  bool Pump(double budgetSeconds);
  // The frame is over: textures not drawn lately may go when over budget.
  void EndFrame();

  // Whether rasters are still being made.
  bool busy() const;
  // Blocks until every queued raster is made and uploaded (tests, screenshots).
  void Finish();

  // The raster size a vector sprite drawn at `pixels` gets.
  static int StepSize(float pixels);

  struct Stats {
    std::size_t rasterisations = 0;  // SVG rasterisations, quick previews included
    std::size_t previews = 0;        // of which quick previews
    std::size_t inflations = 0;      // pictures brought back from their compressed copy
    std::size_t textures = 0, textureBytes = 0, compressedBytes = 0;
  };
  Stats stats() const;
  std::size_t bytes() const { return textureBytes_; }
  std::size_t count() const { return resident_; }
  void Clear();

 private:
  struct Entry;
  struct Job;
  struct Result;
  Entry& EntryFor(const engine::Sprite& sprite);
  void Queue(Entry& e, int w, int h, bool soon);
  void Upload(Entry& e, SDL_Surface* s);
  void DropTexture(Entry& e);
  void MakeRoom(std::size_t incoming);
  void Inflate(Entry& e);
  void WorkerLoop();

  SDL_Renderer* renderer_;
  Options options_;
  std::uint64_t frame_ = 0;
  std::size_t textureBytes_ = 0, resident_ = 0;
  std::unordered_map<std::uint32_t, std::unique_ptr<Entry>> entries_;
  bool warming_ = true;

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  int inFlight_ = 0;
  bool stop_ = false;
  std::vector<std::thread> workers_;
  Stats stats_;
};

}  // namespace sdl
