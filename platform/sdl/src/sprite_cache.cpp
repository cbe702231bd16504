#include "sprite_cache.h"

#include <SDL_image.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/res/resources.h"

namespace sdl {

using Bytes = std::vector<std::uint8_t>;

struct SpriteCache::Entry {
  std::uint32_t id = 0;
  std::string file, path;
  bool vector = false;
  std::shared_ptr<const std::string> source;  // the file's bytes, read once
  int wantW = 0, wantH = 0;                   // the largest size asked for
  int rasterW = 0, rasterH = 0;               // the size of the raster kept
  std::shared_ptr<const Bytes> packed;        // the raster, compressed
  bool opaque = false, failed = false, pending = false, preview = false;
  SDL_Texture* texture = nullptr;
  std::size_t bytes = 0;
  std::uint64_t lastDrawn = 0;
  bool drawn = false;
};

struct SpriteCache::Job {
  std::uint32_t id = 0;
  std::string file;
  std::shared_ptr<const std::string> source;
  bool vector = false;
  int w = 0, h = 0;
};

struct SpriteCache::Result {
  std::uint32_t id = 0;
  std::shared_ptr<const std::string> source;
  SDL_Surface* surface = nullptr;  // ARGB8888
  std::shared_ptr<const Bytes> packed;
  bool opaque = false;
  std::string error;
};

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<const std::string> ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream s;
  s << in.rdbuf();
  return std::make_shared<const std::string>(s.str());
}

// Decodes a picture into a 32-bit ARGB surface; vectors at w × h.
SDL_Surface* Decode(const std::string& bytes, bool vector, int w, int h, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  SDL_Surface* s = vector ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!s) {
    error = IMG_GetError();
    return nullptr;
  }
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) error = SDL_GetError();
    s = c;
  }
  return s;
}

bool Opaque(const SDL_Surface* s) {
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0xFF) return false;
  }
  return true;
}

// Rows delta-coded against the pixel to the left (smooth shading becomes
// runs of small numbers), then deflated at the fastest level.
std::shared_ptr<const Bytes> Pack(const SDL_Surface* s) {
  const std::size_t rowBytes = static_cast<std::size_t>(s->w) * 4;
  std::vector<std::uint8_t> row(rowBytes);
  Bytes out;
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return nullptr;
  std::uint8_t chunk[1 << 16];
  for (int y = 0; y < s->h; ++y) {
    const auto* src = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    for (std::size_t i = 0; i < rowBytes; ++i) row[i] = static_cast<std::uint8_t>(src[i] - (i >= 4 ? src[i - 4] : 0));
    z.next_in = row.data();
    z.avail_in = static_cast<uInt>(rowBytes);
    const int flush = y + 1 == s->h ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      deflate(&z, flush);
      out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  out.shrink_to_fit();
  return std::make_shared<const Bytes>(std::move(out));
}

SDL_Surface* Unpack(const Bytes& packed, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) return nullptr;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
  z_stream z{};
  if (inflateInit(&z) != Z_OK) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  z.next_in = const_cast<std::uint8_t*>(packed.data());
  z.avail_in = static_cast<uInt>(packed.size());
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) {
    auto* dst = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    z.next_out = dst;
    z.avail_out = static_cast<uInt>(rowBytes);
    const int r = inflate(&z, Z_SYNC_FLUSH);
    ok = z.avail_out == 0 && (r == Z_OK || r == Z_STREAM_END);
    for (std::size_t i = 4; i < rowBytes; ++i) dst[i] = static_cast<std::uint8_t>(dst[i] + dst[i - 4]);
  }
  inflateEnd(&z);
  if (!ok) {
    SDL_FreeSurface(s);
    return nullptr;
  }
  return s;
}

}  // namespace

SpriteCache::SpriteCache(SDL_Renderer* renderer, Options options) : renderer_(renderer), options_(options) {
  for (int i = 0; i < options_.workers; ++i) workers_.emplace_back([this] { WorkerLoop(); });
}

SpriteCache::~SpriteCache() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (auto& t : workers_) t.join();
  for (auto& r : results_) SDL_FreeSurface(r.surface);
  results_.clear();
  Clear();
}

void SpriteCache::Clear() {
  for (auto& [id, e] : entries_) DropTexture(*e);
  entries_.clear();
  textureBytes_ = 0;
  resident_ = 0;
}

int SpriteCache::StepSize(float pixels) {
  if (!(pixels > 0)) return kSizeStep;
  const int px = static_cast<int>(std::ceil(pixels - 0.01f));
  const int stepped = (px + kSizeStep - 1) / kSizeStep * kSizeStep;
  return std::clamp(stepped, kSizeStep, kMaxSide);
}

SpriteCache::Entry& SpriteCache::EntryFor(const engine::Sprite& sprite) {
  auto& slot = entries_[sprite.id()];
  if (!slot) {
    slot = std::make_unique<Entry>();
    slot->id = sprite.id();
    slot->file = sprite.file();
    slot->path = sprite.path();
    slot->vector = sprite.isVector();
  }
  return *slot;
}

void SpriteCache::Queue(Entry& e, int w, int h, bool soon) {
  e.wantW = std::max(e.wantW, w);
  e.wantH = std::max(e.wantH, h);
  e.pending = true;
  Job job{e.id, e.file, e.source, e.vector, e.wantW, e.wantH};
  {
    std::lock_guard lock(mutex_);
    if (soon)
      jobs_.push_front(std::move(job));
    else
      jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void SpriteCache::Prepare(const engine::Sprite& sprite, float pixelW, float pixelH, bool soon) {
  Entry& e = EntryFor(sprite);
  if (e.failed) return;
  const int w = e.vector ? StepSize(pixelW) : 0, h = e.vector ? StepSize(pixelH) : 0;
  if (e.pending) {
    e.wantW = std::max(e.wantW, w);
    e.wantH = std::max(e.wantH, h);
    return;
  }
  if ((e.packed || e.texture) && !e.preview && (!e.vector || (e.rasterW >= w && e.rasterH >= h))) return;
  if (workers_.empty()) return;  // made when first drawn
  Queue(e, w, h, soon);
}

SpriteCache::Picture SpriteCache::Get(const engine::Sprite& sprite, float pixelW, float pixelH) {
  Entry& e = EntryFor(sprite);
  if (e.failed) return {};
  e.lastDrawn = frame_;
  e.drawn = true;
  const int w = e.vector ? StepSize(pixelW) : 0, h = e.vector ? StepSize(pixelH) : 0;
  if (e.texture) {
    // Magnified well beyond its raster both ways: a sharper one, made on
    // the side. (A raster keeps the picture's shape; one stretched along a
    // single axis, as a rope is, stays as it is.)
    if (e.vector && !e.pending && !e.preview && !workers_.empty() &&
        std::min(static_cast<float>(w) / static_cast<float>(e.rasterW), static_cast<float>(h) / static_cast<float>(e.rasterH)) > 1.5f) {
      engine::Log::Info("Sprite " + e.path + " drawn at " + std::to_string(w) + "x" + std::to_string(h) +
                        ", above its raster of " + std::to_string(e.rasterW) + "x" + std::to_string(e.rasterH) + ": made anew");
      Queue(e, w, h, true);
    }
    return {e.texture, e.opaque};
  }
  if (e.packed) {
    Inflate(e);
    return {e.texture, e.opaque};
  }
  if (workers_.empty()) {
    // Made on the spot (offscreen runs: screenshots, tests, benchmarks).
    if (!e.source) e.source = ReadFile(e.file);
    std::string error = "cannot read the file";
    SDL_Surface* s = e.source ? Decode(*e.source, e.vector, w, h, error) : nullptr;
    if (!s) {
      e.failed = true;
      engine::Log::Warning("Sprite " + e.path + " (" + e.file + ") cannot be loaded: " + error);
      return {};
    }
    if (e.vector) ++stats_.rasterisations;
    e.wantW = w;
    e.wantH = h;
    e.rasterW = s->w;
    e.rasterH = s->h;
    e.opaque = Opaque(s);
    Upload(e, s);
    SDL_FreeSurface(s);
    return {e.texture, e.opaque};
  }
  if (!e.pending) {
    if (!warming_) engine::Log::Info("Sprite " + e.path + " was not prepared ahead: made when first drawn");
    Queue(e, w, h, true);
  }
  if (warming_ && e.vector) {
    // The first frames: a quick, small raster until the real one is in.
    if (!e.source) e.source = ReadFile(e.file);
    std::string error;
    if (SDL_Surface* s = e.source ? Decode(*e.source, true, std::max(1, w / 4), std::max(1, h / 4), error) : nullptr) {
      ++stats_.rasterisations;
      ++stats_.previews;
      e.preview = true;
      e.opaque = Opaque(s);
      Upload(e, s);
      SDL_FreeSurface(s);
    }
  }
  return {e.texture, e.opaque};
}

void SpriteCache::Upload(Entry& e, SDL_Surface* s) {
  const std::size_t bytes = static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h) * 4;
  DropTexture(e);
  MakeRoom(bytes);
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, s);
  if (!t) {
    engine::Log::Warning("Sprite " + e.path + ": no texture: " + SDL_GetError());
    return;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // One raster serves every size it is drawn at: filtered, not pixel-dropped.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  e.texture = t;
  e.bytes = bytes;
  textureBytes_ += bytes;
  ++resident_;
}

void SpriteCache::DropTexture(Entry& e) {
  if (!e.texture) return;
  SDL_DestroyTexture(e.texture);
  e.texture = nullptr;
  textureBytes_ -= e.bytes;
  e.bytes = 0;
  --resident_;
}

void SpriteCache::MakeRoom(std::size_t incoming) {
  // Textures not drawn in this frame or the last go, least recently drawn
  // first; their compressed copies stay.
  while (textureBytes_ + incoming > options_.textureBytes) {
    Entry* oldest = nullptr;
    for (auto& [id, e] : entries_)
      if (e->texture && (e->packed || workers_.empty()) && e->lastDrawn + 1 < frame_ && (!oldest || e->lastDrawn < oldest->lastDrawn))
        oldest = e.get();
    if (!oldest) return;
    DropTexture(*oldest);
  }
}

void SpriteCache::Inflate(Entry& e) {
  SDL_Surface* s = Unpack(*e.packed, e.rasterW, e.rasterH);
  if (!s) {
    engine::Log::Warning("Sprite " + e.path + ": its kept picture cannot be unpacked");
    e.packed.reset();
    return;
  }
  ++stats_.inflations;
  Upload(e, s);
  SDL_FreeSurface(s);
}

bool SpriteCache::Pump(double budgetSeconds) {
  std::vector<Result> ready;
  bool idle = false;
  {
    std::lock_guard lock(mutex_);
    ready.swap(results_);
    idle = jobs_.empty() && inFlight_ == 0;
  }
  const auto start = Clock::now();
  bool changed = false;
  std::vector<Result> later;
  for (Result& r : ready) {
    auto it = entries_.find(r.id);
    if (it == entries_.end()) {
      SDL_FreeSurface(r.surface);
      continue;
    }
    Entry& e = *it->second;
    if (!r.surface) {
      e.pending = false;
      if (!e.texture) e.failed = true;
      engine::Log::Warning("Sprite " + e.path + " (" + e.file + ") cannot be loaded: " + r.error);
      continue;
    }
    // Wanted on screen now (drawn lately, or showing a stand-in): uploaded,
    // within the frame's budget; else only the compressed copy is kept.
    const bool wanted = e.texture || (e.drawn && e.lastDrawn + 2 >= frame_);
    if (wanted && std::chrono::duration<double>(Clock::now() - start).count() > budgetSeconds) {
      later.push_back(std::move(r));
      continue;
    }
    e.pending = false;
    e.source = r.source;
    e.packed = r.packed;
    e.rasterW = r.surface->w;
    e.rasterH = r.surface->h;
    e.opaque = r.opaque;
    e.preview = false;
    if (wanted) {
      Upload(e, r.surface);
      changed = true;
    } else {
      DropTexture(e);
    }
    SDL_FreeSurface(r.surface);
  }
  if (!later.empty()) {
    std::lock_guard lock(mutex_);
    for (auto& r : later) results_.push_back(std::move(r));
    idle = false;
  }
  if (idle && !later.size() && ready.size() == 0) warming_ = false;
  return changed;
}

void SpriteCache::EndFrame() {
  ++frame_;
  if (textureBytes_ > options_.textureBytes) MakeRoom(0);
}

bool SpriteCache::busy() const {
  std::lock_guard lock(mutex_);
  return !jobs_.empty() || inFlight_ > 0 || !results_.empty();
}

void SpriteCache::Finish() {
  {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return jobs_.empty() && inFlight_ == 0; });
  }
  Pump(1e9);
}

SpriteCache::Stats SpriteCache::stats() const {
  Stats s;
  {
    std::lock_guard lock(mutex_);
    s = stats_;
  }
  s.textures = resident_;
  s.textureBytes = textureBytes_;
  for (auto& [id, e] : entries_)
    if (e->packed) s.compressedBytes += e->packed->size();
  return s;
}

void SpriteCache::WorkerLoop() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
      if (stop_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      ++inFlight_;
    }
    Result r;
    r.id = job.id;
    r.source = job.source ? job.source : ReadFile(job.file);
    if (!r.source) {
      r.error = "cannot read the file";
    } else if ((r.surface = Decode(*r.source, job.vector, job.w, job.h, r.error))) {
      r.opaque = Opaque(r.surface);
      r.packed = Pack(r.surface);
    }
    {
      std::lock_guard lock(mutex_);
      if (r.surface && job.vector) ++stats_.rasterisations;
      --inFlight_;
      results_.push_back(std::move(r));
    }
    done_.notify_all();
  }
}

}  // namespace sdl
