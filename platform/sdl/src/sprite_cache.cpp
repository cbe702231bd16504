#include "sprite_cache.h"

#include <SDL_image.h>
#include <zstd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <utility>

#include "engine/core/log.h"
#include "engine/res/resources.h"
#include "platform/sdl/raster_disk_cache.h"

namespace sdl {

using Bytes = std::vector<std::uint8_t>;

namespace {

// An ARGB8888 picture in the memory of an SDL surface (whose own format
// field may still name the order the decoder wrote: the bytes were reordered
// in place).
class Argb {
 public:
  Argb() = default;
  explicit Argb(SDL_Surface* s) : s_(s) {}
  Argb(Argb&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
  Argb& operator=(Argb&& o) noexcept {
    std::swap(s_, o.s_);
    return *this;
  }
  ~Argb() { SDL_FreeSurface(s_); }
  explicit operator bool() const { return s_ != nullptr; }
  int w() const { return s_->w; }
  int h() const { return s_->h; }
  int pitch() const { return s_->pitch; }
  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(s_->pixels); }
  std::uint8_t* data() { return static_cast<std::uint8_t*>(s_->pixels); }

 private:
  SDL_Surface* s_ = nullptr;
};

}  // namespace

namespace {
std::shared_ptr<const std::string> ReadFile(const std::string& file);
}  // namespace

// A file's bytes, read once by whichever thread needs them first (a worker,
// or the main thread for a quick stand-in) and kept for every raster of it.
struct SpriteCache::Source {
  explicit Source(std::string f) : file(std::move(f)) {}
  const std::string* Get() {
    std::call_once(once, [&] { bytes = ReadFile(file); });
    return bytes.get();
  }
  const std::string file;

 private:
  std::once_flag once;
  std::shared_ptr<const std::string> bytes;
};

struct SpriteCache::Raster {
  Size asked;  // the size it was made for ({0, 0}: a bitmap's own size); a tile's: the whole picture's
  engine::PictureTile tile;  // a tile of the picture at `asked`; whole: the picture
  Size size;   // its pixels
  std::shared_ptr<const Bytes> packed;  // the raster, compressed
  SDL_Texture* texture = nullptr;
  std::size_t bytes = 0;
  std::uint64_t lastDrawn = 0;
  bool pending = false, opaque = false, clear = false;
  bool ready() const { return texture || packed; }
};

struct SpriteCache::Entry {
  std::uint32_t id = 0;
  std::string path;
  bool vector = false;
  float naturalW = 0, naturalH = 0;
  std::shared_ptr<Source> source;
  bool failed = false;
  std::vector<std::unique_ptr<Raster>> rasters;  // widest first
  std::unique_ptr<Raster> preview;                // the quick stand-in while warming
  std::vector<std::unique_ptr<Raster>> tiles;     // tiles of the picture drawn in tiles, any size
  Size lastAsked;                                 // the size the last draw asked for
  std::uint64_t lastDrawn = 0;
  bool drawn = false;
  double magnifiedSince = -1;  // drawn above its largest raster since then
  Size magnifiedTo;

  // The raster to draw at `want`: the smallest at least that large (within
  // a pixel), else the largest.
  Raster* Choose(Size want) const {
    for (auto it = rasters.rbegin(); it != rasters.rend(); ++it)
      if ((*it)->size.w + 1 >= want.w && (*it)->size.h + 1 >= want.h) return it->get();
    return rasters.empty() ? nullptr : rasters.front().get();
  }
};

struct SpriteCache::Job {
  std::uint32_t id = 0;
  std::string path;
  Size asked;
  engine::PictureTile tile;
  std::vector<engine::PictureTile> row;  // not empty: these tiles of one row, made together
  std::shared_ptr<Source> source;
  bool vector = false;
  bool soon = false;  // drawn now: uploaded as soon as it is made
};

struct SpriteCache::Result {
  std::uint32_t id = 0;
  Size asked, size;
  engine::PictureTile tile;
  bool soon = false;
  std::shared_ptr<const Bytes> packed;
  bool opaque = false, clear = false;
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

// The SVG text with its root element sized to columns [left, left + cols)
// and rows [top, top + rows) of the picture at size.w × size.h pixels,
// stretched to fill them (its viewBox narrowed to those; one is made from
// its width and height when it has none); empty when the root element
// cannot be read. SDL_image scales
// a picture by a single factor and rounds its size up, so a picture of 720
// drawn at 864 would come out 865 wide: sized here, it comes out exactly as
// asked. Bands let a big picture be made a few rows at a time.
std::string SizedSvg(const std::string& svg, SpriteCache::Size size, int left, int top, int cols, int rows) {
  std::size_t at = 0;
  for (;;) {
    at = svg.find("<svg", at);
    if (at == std::string::npos) return {};
    const char next = at + 4 < svg.size() ? svg[at + 4] : '\0';
    if (next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '>' || next == '/') break;
    at += 4;
  }
  std::size_t i = at + 4;
  const auto space = [&] {
    while (i < svg.size() && (svg[i] == ' ' || svg[i] == '\t' || svg[i] == '\n' || svg[i] == '\r')) ++i;
  };
  std::string kept, width, height, viewBox;
  for (;;) {
    space();
    if (i >= svg.size()) return {};
    if (svg[i] == '>' || svg[i] == '/') break;
    const std::size_t nameStart = i;
    while (i < svg.size() && svg[i] != '=' && svg[i] != ' ' && svg[i] != '>' && svg[i] != '/') ++i;
    const std::string name = svg.substr(nameStart, i - nameStart);
    space();
    if (i >= svg.size() || svg[i] != '=') return {};
    ++i;
    space();
    if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return {};
    const char quote = svg[i++];
    const std::size_t end = svg.find(quote, i);
    if (end == std::string::npos) return {};
    const std::string value = svg.substr(i, end - i);
    i = end + 1;
    if (name == "width")
      width = value;
    else if (name == "height")
      height = value;
    else if (name == "viewBox")
      viewBox = value;
    else if (name != "preserveAspectRatio")
      kept += " " + name + "=" + quote + value + quote;
  }
  double box[4] = {0, 0, 0, 0};
  if (viewBox.empty()) {
    // The old size as the picture's own coordinates (plain numbers or px only).
    const auto number = [](const std::string& text, double& v) {
      char* end = nullptr;
      v = std::strtod(text.c_str(), &end);
      return end != text.c_str() && (std::string(end).empty() || std::string(end) == "px") && v > 0;
    };
    if (!number(width, box[2]) || !number(height, box[3])) return {};
  } else {
    std::string list = viewBox;
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    if (!(in >> box[0] >> box[1] >> box[2] >> box[3]) || box[2] <= 0 || box[3] <= 0) return {};
  }
  const double perRow = box[3] / size.h, perCol = box[2] / size.w;
  // All columns: the box's own width, to the last bit (rasters kept from
  // earlier launches were made so).
  const bool allColumns = left == 0 && cols == size.w;
  std::ostringstream out;
  out.precision(17);
  out << svg.substr(0, at) << "<svg width=\"" << cols << "\" height=\"" << rows << "\" viewBox=\""
      << (allColumns ? box[0] : box[0] + left * perCol) << " " << box[1] + top * perRow << " "
      << (allColumns ? box[2] : cols * perCol) << " " << rows * perRow << "\" preserveAspectRatio=\"none\"" << kept
      << svg.substr(i);
  return out.str();
}

// Decodes a picture into ARGB8888: SVG text at w × h (exactly, when its
// root was sized by SizedSvg), a bitmap at its own size.
Argb Decode(const std::string& text, bool vector, int w, int h, std::string& error) {
  SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
  if (!rw) {
    error = SDL_GetError();
    return {};
  }
  SDL_Surface* s = vector ? IMG_LoadSizedSVG_RW(rw, w, h) : IMG_Load_RW(rw, 0);
  SDL_RWclose(rw);
  if (!s) {
    error = IMG_GetError();
    return {};
  }
  if (vector && s->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    // Bytes R, G, B, A to ARGB8888's B, G, R, A, in place: no second copy.
    for (int y = 0; y < s->h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < s->w; ++x) {
        const std::uint32_t p = row[x];
        row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
      }
    }
    return Argb(s);
  }
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!c) error = SDL_GetError();
    s = c;
  }
  return Argb(s);
}

// Whether every pixel is fully opaque, and whether every one is fully clear.
struct Alpha {
  bool opaque = true, clear = true;
  void Add(const Argb& p) { Add(p.data(), p.w(), p.h(), p.pitch()); }
  void Add(const std::uint8_t* data, int w, int h, int pitch) {
    for (int y = 0; y < h && (opaque || clear); ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * pitch);
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = row[x] >> 24;
        opaque = opaque && a == 0xFF;
        clear = clear && a == 0;
      }
    }
  }
};

// A raster's rows compressed as they are made, at zstd's fast level 1:
// flat vector art packs 20 to 40 times and comes back at well over a
// gigabyte a second. Streamed, so no buffer of the raster's size is needed.
class Packer {
 public:
  explicit Packer(std::size_t totalBytes) : z_(ZSTD_createCCtx()), chunk_(ZSTD_CStreamOutSize()) {
    ok_ = z_ && !ZSTD_isError(ZSTD_CCtx_setParameter(z_, ZSTD_c_compressionLevel, 1)) &&
          !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(z_, totalBytes));
  }
  ~Packer() { ZSTD_freeCCtx(z_); }
  Packer(const Packer&) = delete;
  Packer& operator=(const Packer&) = delete;

  void Add(const Argb& rows, bool last) { Add(rows.data(), rows.w(), rows.h(), rows.pitch(), last); }
  // Rows of w pixels, `pitch` bytes apart (a part of a wider band).
  void Add(const std::uint8_t* data, int w, int h, int pitch, bool last) {
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < h && ok_; ++y) {
      ZSTD_inBuffer in{data + y * pitch, rowBytes, 0};
      const ZSTD_EndDirective mode = last && y + 1 == h ? ZSTD_e_end : ZSTD_e_continue;
      for (bool finished = false; !finished && ok_;) {
        ZSTD_outBuffer o{chunk_.data(), chunk_.size(), 0};
        const std::size_t left = ZSTD_compressStream2(z_, &o, &in, mode);
        ok_ = !ZSTD_isError(left);
        out_.insert(out_.end(), chunk_.data(), chunk_.data() + o.pos);
        finished = mode == ZSTD_e_end ? left == 0 : in.pos == in.size;
      }
    }
  }
  std::shared_ptr<const Bytes> Finish() {
    if (!ok_) return nullptr;
    out_.shrink_to_fit();
    return std::make_shared<const Bytes>(std::move(out_));
  }

 private:
  ZSTD_CCtx* z_;
  std::vector<std::uint8_t> chunk_;
  Bytes out_;
  bool ok_ = false;
};

// A picture made and packed: a bitmap decoded whole, a vector picture
// rasterised at `asked` in bands of about two megabytes, so that even a map's
// background never needs its whole raster in memory on the way.
struct Made {
  SpriteCache::Size size;
  Alpha alpha;
  std::shared_ptr<const Bytes> packed;
};

// A tile is rasterised alone: its part of the picture at `asked`.
Made Make(const std::string& source, bool vector, SpriteCache::Size asked, engine::PictureTile tile, std::string& error) {
  Made m;
  const auto keep = [&](const Argb& p) {
    m.size = {p.w(), p.h()};
    m.alpha.Add(p);
    Packer packer(static_cast<std::size_t>(p.w()) * static_cast<std::size_t>(p.h()) * 4);
    packer.Add(p, true);
    m.packed = packer.Finish();
  };
  const bool whole = tile.whole();
  if (!whole && (!vector || tile.x < 0 || tile.y < 0 || tile.w <= 0 || tile.h <= 0 || tile.x + tile.w > asked.w ||
                 tile.y + tile.h > asked.h)) {
    error = "no such tile of the picture";
    return {};
  }
  if (!vector || SizedSvg(source, asked, 0, 0, asked.w, 1).empty()) {
    // A bitmap, or SVG text whose root cannot be sized: whole, at SDL_image's size for it.
    if (!whole) {
      error = "the picture cannot be made in tiles";
      return {};
    }
    if (Argb p = Decode(source, vector, asked.w, asked.h, error)) keep(p);
  } else {
    const int left = whole ? 0 : tile.x, top0 = whole ? 0 : tile.y;
    const int cols = whole ? asked.w : tile.w, height = whole ? asked.h : tile.h;
    constexpr std::size_t kBandBytes = std::size_t{2} << 20;
    const int rows = std::max(1, static_cast<int>(kBandBytes / (static_cast<std::size_t>(cols) * 4)));
    m.size = {cols, height};
    Packer packer(static_cast<std::size_t>(cols) * static_cast<std::size_t>(height) * 4);
    for (int top = 0; top < height; top += rows) {
      const int n = std::min(rows, height - top);
      const Argb band = Decode(SizedSvg(source, asked, left, top0 + top, cols, n), true, cols, n, error);
      if (!band) return {};
      if (band.w() != cols || band.h() != n) {
        error = "a band of the picture came out " + std::to_string(band.w()) + "x" + std::to_string(band.h());
        return {};
      }
      m.alpha.Add(band);
      packer.Add(band, top + n >= height);
    }
    m.packed = packer.Finish();
  }
  if (!m.packed && error.empty()) error = "the picture cannot be packed";
  return m;
}

// The tiles of one row of tiles (the same rows of the picture at `asked`),
// made from one rasterisation of the columns they span, in bands of about
// two megabytes, each tile packed as its part of a band comes: as costly as
// making those rows whole, where each tile alone would read and rasterise the
// picture once per tile.
std::vector<Made> MakeRow(const std::string& source, SpriteCache::Size asked, const std::vector<engine::PictureTile>& tiles,
                          std::string& error) {
  std::vector<Made> made(tiles.size());
  if (tiles.empty()) return made;
  int x0 = asked.w, x1 = 0;
  const int top0 = tiles.front().y, height = tiles.front().h;
  for (const engine::PictureTile& t : tiles) {
    if (t.y != top0 || t.h != height || t.x < 0 || t.w <= 0 || t.x + t.w > asked.w || t.y < 0 || t.y + t.h > asked.h) {
      error = "no such row of tiles of the picture";
      return {};
    }
    x0 = std::min(x0, t.x);
    x1 = std::max(x1, t.x + t.w);
  }
  if (SizedSvg(source, asked, 0, 0, asked.w, 1).empty()) {
    error = "the picture cannot be made in tiles";
    return {};
  }
  const int span = x1 - x0;
  constexpr std::size_t kBandBytes = std::size_t{2} << 20;
  const int rows = std::max(1, static_cast<int>(kBandBytes / (static_cast<std::size_t>(span) * 4)));
  std::vector<std::unique_ptr<Packer>> packers;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    made[i].size = {tiles[i].w, tiles[i].h};
    packers.push_back(std::make_unique<Packer>(static_cast<std::size_t>(tiles[i].w) * static_cast<std::size_t>(height) * 4));
  }
  for (int top = 0; top < height; top += rows) {
    const int n = std::min(rows, height - top);
    const Argb band = Decode(SizedSvg(source, asked, x0, top0 + top, span, n), true, span, n, error);
    if (!band) return {};
    if (band.w() != span || band.h() != n) {
      error = "a band of the picture came out " + std::to_string(band.w()) + "x" + std::to_string(band.h());
      return {};
    }
    for (std::size_t i = 0; i < tiles.size(); ++i) {
      const std::uint8_t* part = band.data() + static_cast<std::size_t>(tiles[i].x - x0) * 4;
      made[i].alpha.Add(part, tiles[i].w, n, band.pitch());
      packers[i]->Add(part, tiles[i].w, n, band.pitch(), top + n >= height);
    }
  }
  for (std::size_t i = 0; i < tiles.size(); ++i)
    if (!(made[i].packed = packers[i]->Finish())) {
      error = "the picture cannot be packed";
      return {};
    }
  return made;
}

// Unpacks into rows `pitch` bytes apart.
bool Unpack(const Bytes& packed, SpriteCache::Size size, std::uint8_t* dst, int pitch) {
  const std::size_t rowBytes = static_cast<std::size_t>(size.w) * 4, total = rowBytes * static_cast<std::size_t>(size.h);
  if (static_cast<std::size_t>(pitch) == rowBytes) {
    const std::size_t n = ZSTD_decompress(dst, total, packed.data(), packed.size());
    return !ZSTD_isError(n) && n == total;
  }
  std::vector<std::uint8_t> whole(total);
  const std::size_t n = ZSTD_decompress(whole.data(), total, packed.data(), packed.size());
  if (ZSTD_isError(n) || n != total) return false;
  for (int y = 0; y < size.h; ++y) std::memcpy(dst + y * pitch, whole.data() + y * rowBytes, rowBytes);
  return true;
}

// Hands the pages of freed memory back to the system: the workers' heaps
// keep what rasterising and packing freed (many pieces under a megabyte,
// the parsed pictures among them), and the main heap what textures of
// hidden screens held. Cheap next to a screen's switch; done after one.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

std::string SizeText(SpriteCache::Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

// The name a raster is kept under on disk: the picture's path, and for a
// tile the tile's place in the picture (the entry's size is the picture's).
std::string DiskKey(const std::string& path, engine::PictureTile tile) {
  if (tile.whole()) return path;
  return path + "#tile " + std::to_string(tile.x) + "," + std::to_string(tile.y) + " " + std::to_string(tile.w) + "x" +
         std::to_string(tile.h);
}

// What makes a raster's pixels: the SVG rasteriser inside SDL_image and the
// way this file sizes pictures and packs them. A kept raster made by any
// other is not used; change the last part whenever Make or SizedSvg changes
// what they produce.
std::string Rasteriser() {
  const SDL_version* v = IMG_Linked_Version();
  return "SDL_image " + std::to_string(v->major) + "." + std::to_string(v->minor) + "." + std::to_string(v->patch) +
         "; sized root, bands of 2 MB, zstd ARGB8888 rows; 1";
}

}  // namespace

struct SpriteCache::Obtained {
  Made made;
  bool fromDisk = false;
};

// A vector raster comes from the disk cache when it holds one made from the
// same file content at the same size, else it is made (and kept there).
SpriteCache::Obtained SpriteCache::Obtain(const std::string& path, const std::string& bytes, bool vector, Size asked,
                                          engine::PictureTile tile, std::string& error) {
  Obtained o;
  const bool kept = disk_ && disk_->enabled() && vector;
  const std::string key = DiskKey(path, tile);
  if (kept) {
    // A tile's entry must hold exactly the tile.
    auto d = disk_->Read(key, bytes, asked.w, asked.h);
    if (d && !tile.whole() && (d->w != tile.w || d->h != tile.h)) d.reset();
    if (d) {
      o.made.size = {d->w, d->h};
      o.made.alpha.opaque = d->opaque;
      o.made.alpha.clear = d->clear;
      o.made.packed = std::move(d->packed);
      o.fromDisk = true;
      return o;
    }
  }
  o.made = Make(bytes, vector, asked, tile, error);
  if (kept && o.made.packed)
    disk_->Write(key, bytes, asked.w, asked.h, {o.made.size.w, o.made.size.h, o.made.alpha.opaque, o.made.alpha.clear, o.made.packed});
  return o;
}

SpriteCache::SpriteCache(SDL_Renderer* renderer, Options options)
    : renderer_(renderer), options_(std::move(options)), started_(std::chrono::steady_clock::now()) {
  if (!options_.diskFolder.empty()) disk_ = std::make_unique<RasterDiskCache>(options_.diskFolder, Rasteriser());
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
  results_.clear();
  Sweep();
  Clear();
}

void SpriteCache::Clear() {
  for (auto& [id, e] : entries_) {
    for (auto& r : e->rasters) DropTexture(*r);
    for (auto& r : e->tiles) DropTexture(*r);
    if (e->preview) DropTexture(*e->preview);
  }
  entries_.clear();
  textureBytes_ = 0;
  resident_ = 0;
}

double SpriteCache::Now() const {
  if (options_.clock) return options_.clock();
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

SpriteCache::Size SpriteCache::RasterSize(float naturalW, float naturalH, float pixelW, float pixelH) {
  const auto whole = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 1, kMaxSide); };
  if (!(pixelW > 0) || !(pixelH > 0)) return {whole(pixelW), whole(pixelH)};
  const Size drawn{whole(pixelW), whole(pixelH)};
  if (!(naturalW > 0) || !(naturalH > 0)) return drawn;
  const double k = std::min(static_cast<double>(pixelW) / naturalW, static_cast<double>(pixelH) / naturalH);
  const Size shaped{whole(naturalW * k), whole(naturalH * k)};
  return std::abs(shaped.w - drawn.w) <= 1 && std::abs(shaped.h - drawn.h) <= 1 ? drawn : shaped;
}

bool SpriteCache::ReadPixels(SDL_Texture* texture, const void*& pixels, int& pitch) {
  int access = 0;
  if (!texture || SDL_QueryTexture(texture, nullptr, &access, nullptr, nullptr) != 0 || access != SDL_TEXTUREACCESS_STREAMING)
    return false;
  void* p = nullptr;
  if (SDL_LockTexture(texture, nullptr, &p, &pitch) != 0) return false;
  SDL_UnlockTexture(texture);  // the software renderer's lock is its own memory: it stays readable
  pixels = p;
  return true;
}

SpriteCache::Entry& SpriteCache::EntryFor(const engine::Sprite& sprite) {
  auto& slot = entries_[sprite.id()];
  if (!slot) {
    slot = std::make_unique<Entry>();
    slot->id = sprite.id();
    slot->path = sprite.path();
    slot->vector = sprite.isVector();
    slot->source = std::make_shared<Source>(sprite.file());
    slot->naturalW = sprite.size().x;
    slot->naturalH = sprite.size().y;
  }
  return *slot;
}

SpriteCache::Raster& SpriteCache::AddRaster(Entry& e, Size size) {
  auto r = std::make_unique<Raster>();
  r->asked = r->size = size;
  const auto at = std::find_if(e.rasters.begin(), e.rasters.end(), [&](const auto& x) { return x->size.w < size.w; });
  return **e.rasters.insert(at, std::move(r));
}

void SpriteCache::Queue(Entry& e, Raster& r, bool soon) {
  r.pending = true;
  Job job{e.id, e.path, r.asked, r.tile, {}, e.source, e.vector, soon};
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
  if (e.failed || workers_.empty()) return;  // offscreen: made when first drawn
  if (!e.vector) {
    if (e.rasters.empty()) Queue(e, AddRaster(e, {}), soon);
    return;
  }
  const Size want = RasterSize(e.naturalW, e.naturalH, pixelW, pixelH);
  // Served by a raster at least this large (within a pixel) and at most twice it.
  for (const auto& r : e.rasters)
    if (r->size.w + 1 >= want.w && r->size.h + 1 >= want.h && r->size.w <= 2 * want.w && r->size.h <= 2 * want.h) return;
  Queue(e, AddRaster(e, want), soon);
}

void SpriteCache::MakeNow(Entry& e, Raster& r) {
  std::string error = "cannot read the file";
  const std::string* bytes = e.source->Get();
  const Obtained o = bytes ? Obtain(e.path, *bytes, e.vector, r.asked, r.tile, error) : Obtained();
  const Made& m = o.made;
  if (!m.packed) {
    if (r.tile.whole()) e.failed = true;
    engine::Log::Warning("Sprite " + e.path + " (" + e.source->file + ") cannot be loaded: " + error);
    return;
  }
  if (e.vector) {
    std::lock_guard lock(mutex_);
    ++(o.fromDisk ? counts_.diskReads : counts_.rasterisations);
  }
  r.size = m.size;
  r.opaque = m.alpha.opaque;
  r.clear = m.alpha.clear;
  r.packed = m.packed;
  if (!r.clear) Inflate(e, r);
}

void SpriteCache::WatchMagnified(Entry& e, Size drawn, const Raster& largest) {
  const bool magnified = e.vector && !workers_.empty() && drawn.w * 2 > largest.size.w * 3 && drawn.h * 2 > largest.size.h * 3;
  if (!magnified || largest.pending) {
    e.magnifiedSince = -1;
    return;
  }
  const double now = Now();
  if (e.magnifiedSince < 0 || e.lastDrawn + 1 < frame_) {
    e.magnifiedSince = now;
    e.magnifiedTo = drawn;
    return;
  }
  e.magnifiedTo = {std::max(e.magnifiedTo.w, drawn.w), std::max(e.magnifiedTo.h, drawn.h)};
  if (now - e.magnifiedSince < options_.remakeAfterSeconds) return;
  engine::Log::Info("Sprite " + e.path + " drawn at " + SizeText(e.magnifiedTo) + ", above its raster of " +
                    SizeText(largest.size) + ": made anew");
  e.magnifiedSince = -1;
  Queue(e, AddRaster(e, e.magnifiedTo), true);
}

SpriteCache::Picture SpriteCache::Get(const engine::Sprite& sprite, float pixelW, float pixelH) {
  Entry& e = EntryFor(sprite);
  if (e.failed) return {};
  const Size want = e.vector ? RasterSize(e.naturalW, e.naturalH, pixelW, pixelH) : Size{};
  if (e.rasters.empty()) {
    Raster& r = AddRaster(e, want);
    if (workers_.empty()) {
      MakeNow(e, r);  // offscreen runs: screenshots, tests, benchmarks
      if (e.failed) return {};
    } else {
      if (!warming_) engine::Log::Info("Sprite " + e.path + " was not prepared ahead: made when first drawn");
      Queue(e, r, true);
    }
  }
  Raster* best = e.Choose(want);
  WatchMagnified(e, want, *e.rasters.front());
  e.lastDrawn = frame_;
  e.drawn = true;
  e.lastAsked = want;
  // What to draw: the chosen raster when it is made, else the nearest made one.
  Raster* use = best->ready() ? best : nullptr;
  if (!use) {
    const auto at = std::find_if(e.rasters.begin(), e.rasters.end(), [&](const auto& r) { return r.get() == best; });
    for (std::size_t d = 1; !use && d < e.rasters.size(); ++d) {
      const std::ptrdiff_t i = at - e.rasters.begin();
      for (std::ptrdiff_t j : {i - static_cast<std::ptrdiff_t>(d), i + static_cast<std::ptrdiff_t>(d)})
        if (!use && j >= 0 && j < static_cast<std::ptrdiff_t>(e.rasters.size()) && e.rasters[static_cast<std::size_t>(j)]->ready())
          use = e.rasters[static_cast<std::size_t>(j)].get();
    }
  }
  if (!use && warming_ && disk_ && e.vector && best->pending) {
    // The first frames: a picture kept from an earlier launch is read back
    // at once (its worker's copy, when it comes, finds it in and is dropped).
    const std::string* bytes = e.source->Get();
    if (auto d = bytes ? disk_->Read(e.path, *bytes, best->asked.w, best->asked.h) : std::nullopt) {
      {
        std::lock_guard lock(mutex_);
        ++counts_.diskReads;
      }
      best->pending = false;
      best->size = {d->w, d->h};
      best->opaque = d->opaque;
      best->clear = d->clear;
      best->packed = std::move(d->packed);
      use = best;
    }
  }
  // A clear raster has nothing to draw, and no texture.
  if (use && use->clear) return {nullptr, false, use->size.w, use->size.h};
  if (use) {
    if (!use->texture) Inflate(e, *use);
    use->lastDrawn = frame_;
    if (use->texture) return {use->texture, use->opaque, use->size.w, use->size.h};
  }
  if (!e.preview && warming_ && e.vector && !workers_.empty()) {
    // The first frames: a quick, small raster until the real one is in.
    std::string error;
    const Size quick{std::max(1, want.w / 4), std::max(1, want.h / 4)};
    const std::string* bytes = e.source->Get();
    const std::string sized = bytes ? SizedSvg(*bytes, quick, 0, 0, quick.w, quick.h) : std::string();
    if (Argb p = bytes ? Decode(sized.empty() ? *bytes : sized, true, quick.w, quick.h, error) : Argb()) {
      {
        std::lock_guard lock(mutex_);  // the workers count rasterisations too
        ++counts_.rasterisations;
        ++counts_.previews;
      }
      e.preview = std::make_unique<Raster>();
      e.preview->asked = e.preview->size = {p.w(), p.h()};
      Alpha alpha;
      alpha.Add(p);
      e.preview->opaque = alpha.opaque;
      Upload(e, *e.preview, p.data(), p.pitch());
    }
  }
  if (e.preview && e.preview->texture) {
    e.preview->lastDrawn = frame_;
    return {e.preview->texture, e.preview->opaque, e.preview->size.w, e.preview->size.h};
  }
  return {};
}

bool SpriteCache::Upload(Entry& e, Raster& r, const void* pixels, int pitch) {
  const std::size_t bytes = static_cast<std::size_t>(r.size.w) * static_cast<std::size_t>(r.size.h) * 4;
  DropTexture(r);
  MakeRoom(bytes);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     options_.readablePixels ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                     r.size.w, r.size.h);
  if (!t) {
    engine::Log::Warning("Sprite " + e.path + ": no texture: " + SDL_GetError());
    return false;
  }
  if (pixels) SDL_UpdateTexture(t, nullptr, pixels, pitch);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // One raster serves every size it is drawn at: filtered, not pixel-dropped.
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  r.texture = t;
  r.bytes = bytes;
  ++counts_.uploads;
  textureBytes_ += bytes;
  ++resident_;
  return true;
}

void SpriteCache::DropTexture(Raster& r) {
  if (!r.texture) return;
  SDL_DestroyTexture(r.texture);
  r.texture = nullptr;
  textureBytes_ -= r.bytes;
  r.bytes = 0;
  --resident_;
}

void SpriteCache::MakeRoom(std::size_t incoming) {
  // Textures not drawn in this frame or the last go, least recently drawn
  // first; their compressed copies stay. Stand-ins go first of all.
  while (textureBytes_ + incoming > options_.textureBytes) {
    Raster* oldest = nullptr;
    for (auto& [id, e] : entries_) {
      for (auto* list : {&e->rasters, &e->tiles})
        for (auto& r : *list)
          if (r->texture && r->packed && r->lastDrawn + 1 < frame_ && (!oldest || r->lastDrawn < oldest->lastDrawn))
            oldest = r.get();
      if (e->preview && e->preview->texture && e->preview->lastDrawn + 1 < frame_) oldest = e->preview.get();
    }
    if (!oldest) return;
    DropTexture(*oldest);
  }
}

void SpriteCache::Inflate(Entry& e, Raster& r) {
  bool ok = false;
  if (options_.readablePixels) {
    // Straight into the texture's own memory.
    if (!Upload(e, r, nullptr, 0)) return;
    void* px = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(r.texture, nullptr, &px, &pitch) == 0) {
      ok = Unpack(*r.packed, r.size, static_cast<std::uint8_t*>(px), pitch);
      SDL_UnlockTexture(r.texture);
    }
    if (!ok) DropTexture(r);
  } else {
    const int pitch = r.size.w * 4;
    std::vector<std::uint8_t> px(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(r.size.h));
    ok = Unpack(*r.packed, r.size, px.data(), pitch) && Upload(e, r, px.data(), pitch);
  }
  if (!ok) {
    engine::Log::Warning("Sprite " + e.path + ": its kept picture cannot be unpacked");
    r.packed.reset();
    return;
  }
  ++counts_.inflations;
}

SpriteCache::Raster& SpriteCache::TileRaster(Entry& e, Size full, engine::PictureTile tile, bool& fresh) {
  for (auto& r : e.tiles)
    if (r->asked == full && r->tile == tile) {
      fresh = false;
      return *r;
    }
  fresh = true;
  auto r = std::make_unique<Raster>();
  r->asked = full;
  r->size = {tile.w, tile.h};
  r->tile = tile;
  e.tiles.push_back(std::move(r));
  return *e.tiles.back();
}

namespace {
SpriteCache::Size Whole(float pixelW, float pixelH) {
  return {std::clamp(static_cast<int>(std::lround(pixelW)), 1, SpriteCache::kMaxSide * 4),
          std::clamp(static_cast<int>(std::lround(pixelH)), 1, SpriteCache::kMaxSide * 4)};
}
}  // namespace

void SpriteCache::PrepareTiles(const engine::Sprite& sprite, float pixelW, float pixelH,
                               const std::vector<engine::PictureTile>& tiles, bool soon) {
  Entry& e = EntryFor(sprite);
  if (e.failed || workers_.empty() || !e.vector) return;
  const Size full = Whole(pixelW, pixelH);
  // One job per row of tiles not asked for yet, at most four tiles each: a
  // tile packed as it is made holds a packer of about a megabyte meanwhile.
  constexpr std::size_t kTilesPerJob = 4;
  std::vector<Job> rows;
  for (const engine::PictureTile& t : tiles) {
    if (t.whole()) continue;
    bool fresh = false;
    Raster& r = TileRaster(e, full, t, fresh);
    if (!fresh) continue;
    r.pending = true;
    auto row = std::find_if(rows.begin(), rows.end(), [&](const Job& j) {
      return j.row.front().y == t.y && j.row.front().h == t.h && j.row.size() < kTilesPerJob;
    });
    if (row == rows.end()) {
      rows.push_back(Job{e.id, e.path, full, {}, {}, e.source, e.vector, soon});
      row = rows.end() - 1;
    }
    row->row.push_back(t);
  }
  if (rows.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (Job& j : rows) {
      if (soon)
        jobs_.push_front(std::move(j));
      else
        jobs_.push_back(std::move(j));
    }
  }
  wake_.notify_all();
}

void SpriteCache::KeepNear(const engine::Sprite& sprite, float pixelW, float pixelH, engine::PictureTile tile) {
  Entry& e = EntryFor(sprite);
  if (e.failed || !e.vector || tile.whole()) return;
  bool fresh = false;
  Raster& r = TileRaster(e, Whole(pixelW, pixelH), tile, fresh);
  r.lastDrawn = frame_;
  if (fresh && !workers_.empty()) Queue(e, r, false);
  // Made already: its texture comes ahead of the scroll that shows it.
  if (r.packed && !r.pending && !r.clear && !r.texture) Inflate(e, r);
}

SpriteCache::Picture SpriteCache::GetTile(const engine::Sprite& sprite, float pixelW, float pixelH, engine::PictureTile tile) {
  if (tile.whole()) return Get(sprite, pixelW, pixelH);
  Entry& e = EntryFor(sprite);
  if (e.failed || !e.vector) return {};
  bool fresh = false;
  Raster& r = TileRaster(e, Whole(pixelW, pixelH), tile, fresh);
  r.lastDrawn = frame_;
  e.lastDrawn = frame_;
  if (fresh) {
    if (workers_.empty()) {
      MakeNow(e, r);  // offscreen runs
    } else {
      if (!warming_) engine::Log::Info("Sprite " + e.path + ": a tile was not prepared ahead: made when first drawn");
      Queue(e, r, true);
    }
  }
  if (!r.ready()) return {};
  if (r.clear) return {nullptr, false, r.size.w, r.size.h};
  if (!r.texture) Inflate(e, r);
  if (r.texture) return {r.texture, r.opaque, r.size.w, r.size.h};
  return {};
}

std::size_t SpriteCache::ReleaseUnused(const std::vector<std::uint32_t>& inUse, std::uint64_t notDrawnFor) {
  std::size_t released = 0;
  const auto release = [&](Raster& r) {
    released += r.bytes;
    DropTexture(r);
  };
  const std::size_t dropped = droppedSinceTrim_;
  std::size_t ofScreens = 0;
  for (auto& [id, e] : entries_) {
    // A tile neither drawn nor near the screen in this frame or the last is
    // far from it: it comes back through the margin, ahead of a scroll.
    for (auto& r : e->tiles)
      if (r->texture && r->packed && r->lastDrawn + 1 < frame_) release(*r);
    if (std::binary_search(inUse.begin(), inUse.end(), id)) continue;
    for (auto& r : e->rasters)
      if (r->texture && r->packed && r->lastDrawn + notDrawnFor < frame_) {
        ofScreens += r->bytes;
        release(*r);
      }
  }
  // After a switch the textures of the screen left go over a few frames:
  // once they have, what they and the switch freed goes back too. (Tiles
  // are a megabyte each, mappings of their own that go back as they go.)
  droppedSinceTrim_ = dropped + ofScreens;
  if (ofScreens == 0 && droppedSinceTrim_ >= kTrimAfterBytes && !busy()) {
    ReturnFreedMemory();
    droppedSinceTrim_ = 0;
  }
  return released;
}

void SpriteCache::Sweep() {
  // Only after a launch that got every prepared picture in: a launch cut
  // short knows too little of what is drawn.
  if (!disk_ || !disk_->enabled() || workers_.empty() || warming_) return;
  // Every raster this launch prepared, made or read is kept (the names of
  // their entries, those made during play among them); the rest go.
  std::vector<std::string> keep;
  for (auto& [id, e] : entries_) {
    if (!e->vector) continue;
    for (auto* list : {&e->rasters, &e->tiles})
      for (auto& r : *list) keep.push_back(disk_->FileFor(DiskKey(e->path, r->tile), r->asked.w, r->asked.h));
  }
  const std::size_t n = disk_->Sweep(keep);
  if (n > 0) engine::Log::Info("Picture cache: " + std::to_string(n) + " entries no longer drawn removed");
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
  for (Result& res : ready) {
    auto it = entries_.find(res.id);
    if (it == entries_.end()) continue;
    Entry& e = *it->second;
    auto& list = res.tile.whole() ? e.rasters : e.tiles;
    auto ri = std::find_if(list.begin(), list.end(),
                           [&](const auto& r) { return r->pending && r->asked == res.asked && r->tile == res.tile; });
    if (ri == list.end()) continue;
    Raster& r = **ri;
    if (!res.packed) {
      engine::Log::Warning("Sprite " + e.path + " (" + e.source->file + ") cannot be loaded: " +
                           (res.error.empty() ? std::string("cannot keep its picture") : res.error));
      list.erase(ri);
      if (res.tile.whole() && e.rasters.empty()) e.failed = true;
      continue;
    }
    // Wanted on screen now (asked for as shown, or drawn lately and the
    // raster that size asks for, or a tile drawn or kept near lately):
    // uploaded, within the frame's budget; else only the compressed copy is kept.
    r.size = res.size;
    const bool wanted = res.soon || (res.tile.whole() ? e.drawn && e.lastDrawn + 2 >= frame_ && e.Choose(e.lastAsked) == &r
                                                      : r.lastDrawn + 2 >= frame_ && r.lastDrawn > 0);
    if (wanted && std::chrono::duration<double>(Clock::now() - start).count() > budgetSeconds) {
      later.push_back(std::move(res));
      continue;
    }
    r.pending = false;
    r.packed = res.packed;
    r.opaque = res.opaque;
    r.clear = res.clear;
    if (!wanted || r.clear) continue;
    Inflate(e, r);
    if (e.preview) DropTexture(*e.preview);
    changed = true;
  }
  if (!later.empty()) {
    std::lock_guard lock(mutex_);
    for (auto& res : later) results_.push_back(std::move(res));
    idle = false;
  }
  // A picture shown magnified on a screen that stands still is drawn no more,
  // so it is checked here.
  for (auto& [id, e] : entries_)
    if (e->magnifiedSince >= 0 && e->lastDrawn + 1 >= frame_ && !e->rasters.empty())
      WatchMagnified(*e, e->lastAsked, *e->rasters.front());
  if (idle && ready.empty() && warming_) {
    // Every prepared raster is in: the stand-ins go.
    for (auto& [id, e] : entries_)
      if (e->preview) {
        DropTexture(*e->preview);
        e->preview.reset();
      }
    warming_ = false;
    ReturnFreedMemory();
    if (!workers_.empty()) {
      const Stats st = stats();
      engine::Log::Info("Pictures prepared: " + std::to_string(st.rasterisations - st.previews) + " rasters, " +
                        std::to_string(st.compressedBytes / 1024) + " KB packed, " +
                        std::to_string(static_cast<int>(std::chrono::duration<double, std::milli>(Clock::now() - started_).count())) +
                        " ms");
    }
  }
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

SpriteCache::Counts SpriteCache::counts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

SpriteCache::Stats SpriteCache::stats() const {
  Stats s;
  static_cast<Counts&>(s) = counts();
  s.textures = resident_;
  s.textureBytes = textureBytes_;
  for (auto& [id, e] : entries_) {
    for (auto& r : e->rasters)
      if (r->packed) s.compressedBytes += r->packed->size();
    for (auto& r : e->tiles) {
      if (r->packed) s.compressedBytes += r->packed->size();
      if (r->texture) ++s.tileTextures;
    }
  }
  return s;
}

// A worker's tiles of one row: those kept on disk are read, the others made
// together (and kept).
void SpriteCache::MakeTiles(const Job& job) {
  std::vector<Result> out(job.row.size());
  std::vector<engine::PictureTile> missing;
  std::vector<std::size_t> at;
  const std::string* bytes = job.source->Get();
  std::size_t reads = 0, made = 0;
  for (std::size_t i = 0; i < job.row.size(); ++i) {
    Result& r = out[i];
    r.id = job.id;
    r.asked = job.asked;
    r.tile = job.row[i];
    r.soon = job.soon;
    if (!bytes) {
      r.error = "cannot read the file";
      continue;
    }
    if (disk_ && disk_->enabled()) {
      auto d = disk_->Read(DiskKey(job.path, r.tile), *bytes, job.asked.w, job.asked.h);
      if (d && d->w == r.tile.w && d->h == r.tile.h) {
        r.size = {d->w, d->h};
        r.opaque = d->opaque;
        r.clear = d->clear;
        r.packed = std::move(d->packed);
        ++reads;
        continue;
      }
    }
    missing.push_back(r.tile);
    at.push_back(i);
  }
  if (bytes && !missing.empty()) {
    std::string error;
    const std::vector<Made> m = MakeRow(*bytes, job.asked, missing, error);
    for (std::size_t k = 0; k < missing.size(); ++k) {
      Result& r = out[at[k]];
      if (m.empty()) {
        r.error = error;
        continue;
      }
      r.size = m[k].size;
      r.opaque = m[k].alpha.opaque;
      r.clear = m[k].alpha.clear;
      r.packed = m[k].packed;
      if (disk_ && disk_->enabled())
        disk_->Write(DiskKey(job.path, r.tile), *bytes, job.asked.w, job.asked.h, {r.size.w, r.size.h, r.opaque, r.clear, r.packed});
    }
    if (!m.empty()) made = 1;
  }
  {
    std::lock_guard lock(mutex_);
    counts_.rasterisations += made;  // one rasterisation of the row's columns
    counts_.diskReads += reads;
    --inFlight_;
    for (Result& r : out) results_.push_back(std::move(r));
  }
  done_.notify_all();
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
    if (!job.row.empty()) {
      MakeTiles(job);
      continue;
    }
    Result r;
    r.id = job.id;
    r.asked = job.asked;
    r.tile = job.tile;
    r.soon = job.soon;
    const std::string* bytes = job.source->Get();
    bool rasterised = false, fromDisk = false;
    if (!bytes) {
      r.error = "cannot read the file";
    } else {
      const Obtained o = Obtain(job.path, *bytes, job.vector, job.asked, job.tile, r.error);
      const Made& m = o.made;
      fromDisk = o.fromDisk;
      rasterised = m.packed && job.vector && !fromDisk;
      r.size = m.size;
      r.opaque = m.alpha.opaque;
      r.clear = m.alpha.clear;
      r.packed = m.packed;
    }
    {
      std::lock_guard lock(mutex_);
      if (rasterised) ++counts_.rasterisations;
      if (fromDisk) ++counts_.diskReads;
      --inFlight_;
      results_.push_back(std::move(r));
    }
    done_.notify_all();
  }
}

}  // namespace sdl
