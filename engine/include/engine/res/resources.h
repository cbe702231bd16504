#pragma once
// Resources by path under assets/Resources (and the build's generated
// resources): Resources::Load<Sprite>("Sprites/Shelter/ShelterCatsList_cat-1")
// finds the path with a known extension (.svg/.png, .wav/.ogg, .txt/.json) and
// gives null when there is none. Each resource is loaded once and kept.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/object/type_info.h"

namespace engine {

class Sprite {
 public:
  Sprite(std::string path, std::string file, Vec2 size, bool vector)
      : path_(std::move(path)), file_(std::move(file)), size_(size), vector_(vector), id_(NextId()) {}
  // A small number of its own, unique in the process: renderers key their
  // caches by it.
  std::uint32_t id() const { return id_; }
  const std::string& path() const { return path_; }  // resource path, no extension
  const std::string& file() const { return file_; }  // file on disk
  Vec2 size() const { return size_; }                // natural size in design units
  bool isVector() const { return vector_; }          // SVG, rasterised at the drawn size

 private:
  static std::uint32_t NextId();
  std::string path_, file_;
  Vec2 size_;
  bool vector_;
  std::uint32_t id_;
};

class AudioClip {
 public:
  AudioClip(std::string name, std::string file, double length)
      : name_(std::move(name)), file_(std::move(file)), length_(length) {}
  const std::string& name() const { return name_; }  // the file's base name
  const std::string& file() const { return file_; }
  double length() const { return length_; }  // seconds (0 when unknown)

 private:
  std::string name_, file_;
  double length_;
};

class TextAsset {
 public:
  explicit TextAsset(std::string text) : text_(std::move(text)) {}
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

class Resources {
 public:
  template <class T>
  static std::shared_ptr<T> Load(const std::string& path);
  // The file a resource path resolves to, or empty.
  static std::string Locate(const std::string& path, std::initializer_list<const char*> extensions);
  // Every resource path under `folder` ("Sprites") with one of the extensions, sorted.
  static std::vector<std::string> List(const std::string& folder, std::initializer_list<const char*> extensions);
  static void ClearCache();
};

template <>
std::shared_ptr<Sprite> Resources::Load<Sprite>(const std::string& path);
template <>
std::shared_ptr<AudioClip> Resources::Load<AudioClip>(const std::string& path);
template <>
std::shared_ptr<TextAsset> Resources::Load<TextAsset>(const std::string& path);

// Scene fields holding resources: a resource path string, or null for none.
template <class R>
struct ResourceFieldTraits {
  static void Load(std::shared_ptr<R>& v, const nlohmann::json& j, LoadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    if (!j.is_string()) ctx.Fail("expected a resource path or null");
    v = Resources::Load<R>(j.get<std::string>());
    if (!v) ctx.Fail("resource \"" + j.get<std::string>() + "\" not found under Resources/");
  }
  static void Remap(std::shared_ptr<R>&, const RemapContext&) {}
};
template <>
struct FieldTraits<std::shared_ptr<Sprite>> : ResourceFieldTraits<Sprite> {};
template <>
struct FieldTraits<std::shared_ptr<AudioClip>> : ResourceFieldTraits<AudioClip> {};
template <>
struct FieldTraits<std::shared_ptr<TextAsset>> : ResourceFieldTraits<TextAsset> {};

}  // namespace engine
