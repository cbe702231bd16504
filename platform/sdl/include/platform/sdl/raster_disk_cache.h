#pragma once
// Packed picture rasters kept on disk between launches, so a picture is
// rasterised once per install, not at every start.
//
// An entry is one file in the cache folder, named after the picture's
// resource path and the size it was made for; inside, a header carries the
// key it was made under (a hash of the picture's file content and of the
// rasteriser that made it: SDL_image's version and our own way of sizing a
// picture), the raster's size and alpha summary, and a hash of the packed
// pixels. A read checks every field against what is asked and against the
// bytes that follow; anything that does not match (a damaged, truncated or
// foreign file, a changed picture, another rasteriser) reads as a miss and
// the caller makes the raster anew, which then replaces the entry. Writes go
// to a temporary file renamed into place, so a reader never sees half an
// entry. No locks: any thread may read and write (the picture workers do).
//
// The cache is optional (an empty folder turns it off); it only uses plain
// files, no threads of its own.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdl {

class RasterDiskCache {
 public:
  struct Raster {
    int w = 0, h = 0;              // pixels; the packed bytes unpack to w × h × 4 (ARGB8888 rows)
    bool opaque = false, clear = false;
    std::shared_ptr<const std::vector<std::uint8_t>> packed;  // zstd
  };
  // `rasteriser` names what makes the pixels; entries made by another read as misses.
  RasterDiskCache(std::string folder, std::string rasteriser);

  bool enabled() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

  // The raster kept for the picture `path` whose file holds `content`, made
  // for `askedW × askedH`; nothing when there is none or it fails any check.
  std::optional<Raster> Read(std::string_view path, std::string_view content, int askedW, int askedH) const;
  // Keeps a raster; false when it could not be written (logged once).
  bool Write(std::string_view path, std::string_view content, int askedW, int askedH, const Raster& raster) const;

  // The entry's file (tests damage it).
  std::string FileFor(std::string_view path, int askedW, int askedH) const;

  // Removes every entry of the folder whose file is not in `keep` (FileFor
  // names), and temporaries that a writer stopped half-way left (older than
  // a minute, so a writer at work keeps its own). Files not named as entries
  // or temporaries are left alone. Returns how many went.
  std::size_t Sweep(const std::vector<std::string>& keep) const;

  // 64-bit FNV-1a.
  static std::uint64_t Hash(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);

 private:
  std::uint64_t Key(std::string_view content) const;
  std::string folder_;  // ends with '/', empty: off
  std::uint64_t rasteriserHash_;
  mutable std::atomic<bool> warned_{false};
};

}  // namespace sdl
