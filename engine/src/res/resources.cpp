/*
 * Finds sprites, audio clips and text assets under the resource roots by a path without extension,
 * and shares one object per type and path. Each Load looks in its type's cache first, then asks
 * Locate for a file, reads what it needs from it and stores the result. A failed lookup returns
 * null and is not remembered, so a file added later can still be found. List gives paths in the
 * form Load accepts.
 */
#include "engine/res/resources.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/res/assets.h"

namespace engine {

// Ids start at 1, and the atomic counter keeps them distinct across threads until it wraps.
std::uint32_t Sprite::NextId() {
  static std::atomic<std::uint32_t> next{1};
  return next++;
}

namespace {

// Each T gets its own map, created on first use, so a load during static initialisation finds it
// ready.
template <class T>
std::unordered_map<std::string, std::shared_ptr<T>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<T>> c;
  return c;
}

// A file that cannot be opened gives an empty string, not an error. Binary mode leaves line
// endings as they are.
std::string ReadAll(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The root element's size: its width and height (the number they start
// with), else its viewBox's. Only the file's first 4 KB are read, and the
// root's attributes are scanned once.
Vec2 SvgSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string head(4096, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cuts off the unused zero bytes when the file is shorter than the buffer.
  head.resize(static_cast<std::size_t>(in.gcount()));
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t i = 0;
  for (;; i += 4) {
    i = head.find("<svg", i);
    if (i == std::string::npos) return {0, 0};
    // The name must end here, so a longer tag that merely begins with "<svg" is passed over.
    if (i + 4 < head.size() && (space(head[i + 4]) || head[i + 4] == '>' || head[i + 4] == '/')) break;
  }
  i += 4;
  float w = 0, h = 0, boxW = 0, boxH = 0;
  bool box = false;
  // Skips separators, reads one number and leaves at just behind it, so repeated calls walk
  // through a list. "120px" gives 120; "auto" gives false.
  const auto number = [](const std::string& v, std::size_t& at, float& out) {
    while (at < v.size() && (v[at] == ' ' || v[at] == ',' || v[at] == '\t' || v[at] == '\n' || v[at] == '\r')) ++at;
    const char* begin = v.c_str() + at;
    char* end = nullptr;
    out = std::strtof(begin, &end);
    at += static_cast<std::size_t>(end - begin);
    return end != begin;
  };
  // Quoted values are jumped over whole, so a '>' inside one does not end the tag.
  while (i < head.size() && head[i] != '>') {
    while (i < head.size() && space(head[i])) ++i;
    const std::size_t nameStart = i;
    while (i < head.size() && head[i] != '=' && head[i] != '>' && !space(head[i])) ++i;
    const std::string name = head.substr(nameStart, i - nameStart);
    while (i < head.size() && space(head[i])) ++i;
    if (i >= head.size() || head[i] != '=') {
      if (i < head.size() && head[i] != '>') ++i;  // a bare word or a stray '/'
      continue;
    }
    ++i;
    while (i < head.size() && space(head[i])) ++i;
    if (i >= head.size() || (head[i] != '"' && head[i] != '\'')) break;
    const char quote = head[i++];
    const std::size_t close = head.find(quote, i);
    if (close == std::string::npos) break;
    const std::string value = head.substr(i, close - i);
    i = close + 1;
    std::size_t at = 0;
    if (name == "width") {
      if (!number(value, at, w)) w = 0;
    } else if (name == "height") {
      if (!number(value, at, h)) h = 0;
    } else if (name == "viewBox") {
      float x = 0, y = 0;
      // The first two numbers are the box's origin, read only to reach the size. All four must
      // parse for box to be true.
      box = number(value, at, x) && number(value, at, y) && number(value, at, boxW) && number(value, at, boxH);
    }
  }
  // One missing side is enough to use the viewBox for both: width 48 without a height and a box of
  // "0 0 24 24" gives 24 by 24.
  if ((w <= 0 || h <= 0) && box) return {boxW, boxH};
  return {w, h};
}

Vec2 PngSize(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), sizeof b);
  if (in.gcount() < 24) return {0, 0};
  // PNG stores numbers with the high byte first. The signature and the first chunk's length and
  // type fill 16 bytes, then come width and height.
  auto be = [&](int o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
  return {static_cast<float>(be(16)), static_cast<float>(be(20))};
}

// Length of a PCM WAV file from its header; 0 when it cannot tell.
double WavLength(const std::string& file) {
  std::string d = ReadAll(file);
  if (d.size() < 12 || d.compare(0, 4, "RIFF") != 0 || d.compare(8, 4, "WAVE") != 0) return 0;
  // Reads a little-endian number; the caller makes sure four bytes are there. The unsigned char
  // casts prevent sign extension of bytes above 127.
  auto u32 = [&](std::size_t o) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(d[o])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d[o + 3])) << 24;
  };
  std::uint32_t byteRate = 0;
  for (std::size_t o = 12; o + 8 <= d.size();) {
    std::string id = d.substr(o, 4);
    std::uint32_t size = u32(o + 4);
    // The byte rate follows the format, channel count and sample rate, 8 bytes into the chunk
    // body.
    if (id == "fmt " && o + 16 <= d.size()) byteRate = u32(o + 8 + 8);
    // The format chunk must come before the data, else the length is 0. With 176400 bytes at 88200
    // per second the result is 2.
    if (id == "data") return byteRate ? static_cast<double>(size) / byteRate : 0;
    o += 8 + size + (size & 1);
  }
  return 0;
}

}  // namespace

// Roots are tried in order, and the extensions within each root, so a .png in the first root wins
// over an .svg in the second. Any path containing ".." is refused, and an empty result means not
// found.
std::string Resources::Locate(const std::string& path, std::initializer_list<const char*> extensions) {
  if (path.empty() || path.find("..") != std::string::npos) return {};
  for (const std::string& root : ResourceRoots())
    for (const char* ext : extensions) {
      std::string f = root + "/" + path + ext;
      std::error_code ec;
      if (std::filesystem::is_regular_file(f, ec)) return f;
    }
  return {};
}

std::vector<std::string> Resources::List(const std::string& folder, std::initializer_list<const char*> extensions) {
  std::vector<std::string> out;
  if (folder.find("..") != std::string::npos) return out;
  for (const std::string& root : ResourceRoots()) {
    const std::filesystem::path base = std::filesystem::path(root);
    std::error_code ec;
    // A folder missing from a root sets ec, so the loop is skipped and the next root is tried.
    for (auto it = std::filesystem::recursive_directory_iterator(base / folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string ext = it->path().extension().string();
      // The extensions must include the dot and match in case.
      if (std::none_of(extensions.begin(), extensions.end(), [&](const char* e) { return ext == e; })) continue;
      std::string rel = std::filesystem::relative(it->path(), base, ec).replace_extension().generic_string();
      // A name found in several roots, or with several extensions, is listed once.
      if (!ec && std::find(out.begin(), out.end(), rel) == out.end()) out.push_back(std::move(rel));
    }
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string& path) {
  auto& c = Cache<Sprite>();
  if (auto it = c.find(path); it != c.end()) return it->second;
  std::string file = Locate(path, {".svg", ".png"});
  if (file.empty()) return nullptr;
  // The extension decides which header reader is used. A size that cannot be read becomes 0 by 0,
  // and the sprite is still created and cached.
  bool svg = file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0;
  auto s = std::make_shared<Sprite>(path, file, svg ? SvgSize(file) : PngSize(file), svg);
  c[path] = s;
  return s;
}

template <>
std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string& path) {
  auto& c = Cache<AudioClip>();
  if (auto it = c.find(path); it != c.end()) return it->second;
  std::string file = Locate(path, {".wav", ".ogg"});
  if (file.empty()) return nullptr;
  std::string name = std::filesystem::path(path).filename().string();
  bool wav = file.size() > 4 && file.compare(file.size() - 4, 4, ".wav") == 0;
  // The clip's name is only the last part of the path. An .ogg file gets length 0, the same value
  // as a WAV whose header cannot tell.
  auto a = std::make_shared<AudioClip>(name, file, wav ? WavLength(file) : 0.0);
  c[path] = a;
  return a;
}

template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(const std::string& path) {
  auto& c = Cache<TextAsset>();
  if (auto it = c.find(path); it != c.end()) return it->second;
  std::string file = Locate(path, {".txt", ".json"});
  if (file.empty()) return nullptr;
  auto t = std::make_shared<TextAsset>(ReadAll(file));
  c[path] = t;
  return t;
}

// Drops only the cache's own references, so assets held elsewhere stay alive. Loading such a path
// again makes a second, separate object. A new asset type with a cache needs its line here.
void Resources::ClearCache() {
  Cache<Sprite>().clear();
  Cache<AudioClip>().clear();
  Cache<TextAsset>().clear();
}

}  // namespace engine
