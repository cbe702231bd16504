#pragma once
// Skeletal figures, as our stand-in for a skeletal animation runtime: a figure
// is a sprite with named animations, each with a duration, an optional sprite
// of its own and a procedural motion preset that the renderer applies while
// the animation plays. Figure files are JSON under assets/figures/
// ("figures/cat" → <assets>/figures/cat.json); the format is in
// docs/animation.md.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/anim/animator_controller.h"
#include "engine/core/math.h"
#include "engine/res/resources.h"

namespace engine {

enum class FigureMotion { None, Bob, Pulse, Shake, Sway, Spin, Squash, Jump };

// "none", "bob", ... → the preset; false for an unknown name.
bool ParseFigureMotion(std::string_view name, FigureMotion& out);
const char* FigureMotionName(FigureMotion m);

// How the figure's sprite is drawn relative to its rest placement: an offset
// in fractions of the figure's rectangle (x right, y up), a scale about the
// pivot and a rotation in degrees (counterclockwise).
struct FigurePose {
  Vec2 offset{0, 0};
  Vec2 scale{1, 1};
  float rotation = 0;
  bool operator==(const FigurePose&) const = default;
};

// The pose of a motion preset `time` seconds into an animation of `duration`
// seconds. Every preset rests at the start and the end of a cycle, so looping
// animations wrap without a jump; `amplitude` scales the movement.
FigurePose EvaluateFigureMotion(FigureMotion motion, float time, float duration, float amplitude = 1);

struct FigureAnimation {
  std::string name;
  float duration = 1;  // seconds
  FigureMotion motion = FigureMotion::None;
  float amplitude = 1;
  std::shared_ptr<Sprite> sprite;  // drawn instead of the figure's sprite while it plays; may be null
};

class FigureData {
 public:
  // The figure at an asset path, loaded once and cached. Throws
  // AnimationDataError naming the file when it is missing or malformed.
  static std::shared_ptr<const FigureData> Load(const std::string& assetPath);
  static std::shared_ptr<const FigureData> Parse(const std::string& text, const std::string& fileName);
  static void ClearCache();

  const std::string& name() const { return name_; }
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  const FigureAnimation* FindAnimation(std::string_view name) const;
  const std::map<std::string, FigureAnimation, std::less<>>& animations() const { return animations_; }

 private:
  std::string name_;
  std::shared_ptr<Sprite> sprite_;
  std::map<std::string, FigureAnimation, std::less<>> animations_;
};

// Scene fields holding a figure: its asset path, or null for none.
template <>
struct FieldTraits<std::shared_ptr<const FigureData>> {
  static void Load(std::shared_ptr<const FigureData>& v, const nlohmann::json& j, LoadContext& ctx);
  static void Remap(std::shared_ptr<const FigureData>&, const RemapContext&) {}
};

}  // namespace engine
