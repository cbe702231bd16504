/*
 * Keeps rasterised pictures on disk as zstd-packed pixels, one file for each picture path and
 * asked size. Write puts a header of keys, sizes and hashes before the pixels; Read hands back the
 * still packed pixels only if every header check and the hash agree, and otherwise reports a miss.
 * Sweep deletes entries the caller no longer wants, along with stale temporaries. The file names
 * made by FileFor tie the three together: KindOf must recognise the same pattern, or Sweep would
 * leave entries behind.
 */
#include "platform/sdl/raster_disk_cache.h"

#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/log.h"

namespace sdl {

namespace {

// The layout of an entry: the header's fields in this order, little-endian,
// then the packed pixels.
constexpr char kMagic[8] = {'K', 'P', 'R', 'A', 'S', 'T', '0', '1'};
struct Header {
  std::uint64_t key = 0;            // hash of the rasteriser and the picture's content
  std::uint64_t contentLength = 0;  // of the picture's file
  std::uint32_t askedW = 0, askedH = 0, w = 0, h = 0;
  std::uint32_t flags = 0;  // 1: every pixel opaque, 2: every pixel clear
  std::uint64_t packedLength = 0, packedHash = 0;
};
// Counts the bytes as written, 8 + 8 + 8 + 20 + 8 + 8 = 60, not sizeof(Header), which may include
// padding. A change to the fields must be made here, in Encode and in Decode alike.
constexpr std::size_t kHeaderBytes = sizeof kMagic + 8 + 8 + 4 * 5 + 8 + 8;
constexpr int kMaxSide = 4096;

void Put(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
// Moves at past the bytes it read, so calls must follow the order of the Put calls. It relies on
// the caller having checked the length, as Decode does. The cast through unsigned char keeps bytes
// from 0x80 up from being sign-extended over the higher ones.
std::uint64_t Take(const std::string& in, std::size_t& at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  at += static_cast<std::size_t>(bytes);
  return v;
}

std::string Encode(const Header& h) {
  std::string out(kMagic, sizeof kMagic);
  Put(out, h.key, 8);
  Put(out, h.contentLength, 8);
  for (std::uint32_t v : {h.askedW, h.askedH, h.w, h.h, h.flags}) Put(out, v, 4);
  Put(out, h.packedLength, 8);
  Put(out, h.packedHash, 8);
  return out;
}

bool Decode(const std::string& in, Header& h) {
  if (in.size() < kHeaderBytes || in.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) return false;
  std::size_t at = sizeof kMagic;
  h.key = Take(in, at, 8);
  h.contentLength = Take(in, at, 8);
  for (std::uint32_t* v : {&h.askedW, &h.askedH, &h.w, &h.h, &h.flags}) *v = static_cast<std::uint32_t>(Take(in, at, 4));
  h.packedLength = Take(in, at, 8);
  h.packedHash = Take(in, at, 8);
  return true;
}

std::string Hex(std::uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

}  // namespace

// FNV-1a, which can be continued: passing an earlier result as seed gives the hash of both texts
// joined. Key uses this to mix the rasteriser in with the content. Changing the function turns
// existing entries into misses, since names, keys and packed hashes all come from it.
std::uint64_t RasterDiskCache::Hash(std::string_view bytes, std::uint64_t seed) {
  std::uint64_t h = seed;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

RasterDiskCache::RasterDiskCache(std::string folder, std::string rasteriser) : rasteriserHash_(Hash(rasteriser)) {
  if (folder.empty()) return;
  // FileFor and Sweep join or strip the folder as plain text, so the slash has to be part of it.
  if (folder.back() != '/') folder.push_back('/');
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    engine::Log::Warning("Picture cache " + folder + " cannot be created (" + ec.message() + "): pictures are made at every start");
    return;
  }
  // Set only once the folder exists; after a failure the member keeps its initial value.
  folder_ = std::move(folder);
}

std::uint64_t RasterDiskCache::Key(std::string_view content) const { return Hash(content, rasteriserHash_); }

std::string RasterDiskCache::FileFor(std::string_view path, int askedW, int askedH) const {
  // The name depends on the path and not on the content, so a changed picture replaces its old
  // entry instead of adding another. An asked size of 64 by 32 ends the name in "-64x32.raster".
  return folder_ + Hex(Hash(path)) + "-" + std::to_string(askedW) + "x" + std::to_string(askedH) + ".raster";
}

std::optional<RasterDiskCache::Raster> RasterDiskCache::Read(std::string_view path, std::string_view content, int askedW,
                                                             int askedH) const {
  if (!enabled()) return std::nullopt;
  std::ifstream in(FileFor(path, askedW, askedH), std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(kHeaderBytes, '\0');
  if (!in.read(head.data(), static_cast<std::streamsize>(head.size()))) return std::nullopt;
  Header h;
  if (!Decode(head, h)) return std::nullopt;
  // The key first: a changed picture or another rasteriser is a miss.
  if (h.key != Key(content) || h.contentLength != content.size() || h.askedW != static_cast<std::uint32_t>(askedW) ||
      h.askedH != static_cast<std::uint32_t>(askedH))
    return std::nullopt;
  // Flags of 3 would mean both opaque and clear, which contradict each other.
  if (h.w < 1 || h.h < 1 || h.w > kMaxSide || h.h > kMaxSide || h.flags > 3 || h.flags == 3) return std::nullopt;
  // Widened to 64 bits before multiplying; with both sides at 4096 the result is 67108864 bytes.
  const std::uint64_t raw = std::uint64_t{h.w} * h.h * 4;
  // zstd packs flat pictures some 40 times; anything far beyond its worst case is damage.
  if (h.packedLength == 0 || h.packedLength > ZSTD_compressBound(raw)) return std::nullopt;
  // The length was bounded above before allocating, so a damaged header cannot ask for an
  // arbitrary amount of memory.
  auto packed = std::make_shared<std::vector<std::uint8_t>>(h.packedLength);
  if (!in.read(reinterpret_cast<char*>(packed->data()), static_cast<std::streamsize>(packed->size()))) return std::nullopt;
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;  // longer than its header says
  const std::string_view bytes(reinterpret_cast<const char*>(packed->data()), packed->size());
  if (Hash(bytes) != h.packedHash) return std::nullopt;
  // This reads the size from the zstd frame without unpacking. A frame that does not state its
  // size, or is not valid, yields a special huge value that cannot equal raw, so it is a miss as
  // well.
  if (ZSTD_getFrameContentSize(packed->data(), packed->size()) != raw) return std::nullopt;
  Raster r;
  r.w = static_cast<int>(h.w);
  r.h = static_cast<int>(h.h);
  r.opaque = (h.flags & 1) != 0;
  r.clear = (h.flags & 2) != 0;
  r.packed = std::move(packed);
  return r;
}

namespace {

bool AllHex(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// An entry's name: 16 hex digits, '-', W 'x' H, ".raster"; a temporary one
// has ".tmp" and hex digits after it.
enum class Kind { Other, Entry, Temporary };
// Strips a temporary's ending first, then tests the rest as an entry. The 17 covers the 16 hex
// digits and the dash, so for "-64x32.raster" after the digits, size becomes "64x32". Names that
// do not fit are Other, which Sweep leaves alone.
Kind KindOf(std::string_view name) {
  constexpr std::string_view kExt = ".raster";
  Kind kind = Kind::Entry;
  if (const std::size_t tmp = name.rfind(".tmp"); tmp != std::string_view::npos) {
    if (!AllHex(name.substr(tmp + 4))) return Kind::Other;
    name = name.substr(0, tmp);
    kind = Kind::Temporary;
  }
  if (name.size() < 17 + kExt.size() || name.substr(name.size() - kExt.size()) != kExt || name[16] != '-' ||
      !AllHex(name.substr(0, 16)))
    return Kind::Other;
  const std::string_view size = name.substr(17, name.size() - 17 - kExt.size());
  const std::size_t x = size.find('x');
  if (x == std::string_view::npos || !AllDigits(size.substr(0, x)) || !AllDigits(size.substr(x + 1))) return Kind::Other;
  return kind;
}

}  // namespace

// The names in keep must start with folder_ exactly as FileFor writes them; others are ignored and
// protect nothing. An empty list therefore removes every entry.
std::size_t RasterDiskCache::Sweep(const std::vector<std::string>& keep) const {
  if (!enabled()) return 0;
  std::vector<std::string> kept;
  kept.reserve(keep.size());
  for (const std::string& k : keep)
    if (k.rfind(folder_, 0) == 0) kept.push_back(k.substr(folder_.size()));
  // binary_search below needs sorted names.
  std::sort(kept.begin(), kept.end());
  std::size_t removed = 0;
  std::error_code ec;
  const auto now = std::filesystem::file_time_type::clock::now();
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const Kind kind = KindOf(name);
    if (kind == Kind::Other) continue;
    // Kept apart from ec, so trouble with one file skips that file, while an error in ec ends the
    // walk.
    std::error_code fe;
    if (!it->is_regular_file(fe) || fe) continue;
    if (kind == Kind::Entry && std::binary_search(kept.begin(), kept.end(), name)) continue;
    if (kind == Kind::Temporary) {
      const auto written = it->last_write_time(fe);
      // A young temporary may belong to a writer still at work, whose rename would fail if it were
      // removed. One whose age cannot be read is kept too.
      if (fe || now - written < std::chrono::minutes(1)) continue;
    }
    if (std::filesystem::remove(it->path(), fe) && !fe) ++removed;
  }
  return removed;
}

bool RasterDiskCache::Write(std::string_view path, std::string_view content, int askedW, int askedH, const Raster& raster) const {
  if (!enabled() || !raster.packed) return false;
  Header h;
  h.key = Key(content);
  h.contentLength = content.size();
  h.askedW = static_cast<std::uint32_t>(askedW);
  h.askedH = static_cast<std::uint32_t>(askedH);
  h.w = static_cast<std::uint32_t>(raster.w);
  h.h = static_cast<std::uint32_t>(raster.h);
  h.flags = (raster.opaque ? 1u : 0u) | (raster.clear ? 2u : 0u);
  h.packedLength = raster.packed->size();
  h.packedHash = Hash({reinterpret_cast<const char*>(raster.packed->data()), raster.packed->size()});
  const std::string file = FileFor(path, askedW, askedH);
  // A temporary of this writer's own (another thread or another running game
  // may write the same entry), renamed into place: readers see the old entry
  // or the whole new one.
  const std::uint64_t writer = std::hash<std::thread::id>{}(std::this_thread::get_id()) ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::string temp = file + ".tmp" + Hex(writer);
  bool ok = false;
  {
    // The inner block closes the stream before the rename.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    const std::string head = Encode(h);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(reinterpret_cast<const char*>(raster.packed->data()), static_cast<std::streamsize>(raster.packed->size()));
    // Flushing brings out errors such as a full disk while the result can still stop the rename.
    ok = static_cast<bool>(out.flush());
  }
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    // exchange returns the previous value, so only the first failure is logged, while each one
    // still returns false.
    if (!warned_.exchange(true)) engine::Log::Warning("Picture cache " + folder_ + " cannot be written: pictures are made again next start");
    return false;
  }
  return true;
}

}  // namespace sdl
