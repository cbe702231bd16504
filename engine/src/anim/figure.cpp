/*
 * Turns figure data, written as JSON, into shared FigureData objects and computes the pose of a
 * motion at a given time. Load goes through one cache shared by the whole process, which gets
 * Parse as the callback that builds a figure from its text. Parse checks each animation before
 * storing it, so the playback code can divide by a duration without testing it.
 * EvaluateFigureMotion keeps no state: the same motion, time, duration and amplitude give the same
 * pose.
 */
#include "engine/anim/figure.h"

#include <cmath>

#include "anim_files.h"

namespace engine {

using nlohmann::json;
using detail::CheckKeys;
using detail::DataError;

namespace {

struct MotionName {
  const char* name;
  FigureMotion motion;
};
// Read in both directions, by ParseFigureMotion and FigureMotionName. A new motion needs a row
// here, a case in EvaluateFigureMotion and a mention in the error text of Parse.
constexpr MotionName kMotions[] = {
    {"none", FigureMotion::None},   {"bob", FigureMotion::Bob},   {"pulse", FigureMotion::Pulse},
    {"shake", FigureMotion::Shake}, {"sway", FigureMotion::Sway}, {"spin", FigureMotion::Spin},
    {"squash", FigureMotion::Squash}, {"jump", FigureMotion::Jump},
};

// Built on first use, so it is ready even when another file's static initialiser asks for a
// figure.
detail::AssetCache<FigureData>& Cache() {
  static detail::AssetCache<FigureData> cache;
  return cache;
}

// The code after each check relies on DataError not returning. The where text tells the reader
// which file or animation is at fault.
std::shared_ptr<Sprite> SpriteAt(const json& j, const std::string& where) {
  if (!j.is_string()) DataError(where, "\"sprite\" must be a resource path");
  auto sprite = Resources::Load<Sprite>(j.get<std::string>());
  if (!sprite) DataError(where, "sprite \"" + j.get<std::string>() + "\" not found under Resources/");
  return sprite;
}

}  // namespace

// The match is exact, including case. On failure out keeps its old value.
bool ParseFigureMotion(std::string_view name, FigureMotion& out) {
  for (const auto& m : kMotions)
    if (name == m.name) {
      out = m.motion;
      return true;
    }
  return false;
}

// A value with no row in the table reads as "none".
const char* FigureMotionName(FigureMotion motion) {
  for (const auto& m : kMotions)
    if (m.motion == motion) return m.name;
  return "none";
}

// Works on p, the fraction of the cycle done. Bob with duration 2, time 0.5 and amplitude 1 has p
// = 0.25 and swell = 0.5, so the offset is 0.015.
FigurePose EvaluateFigureMotion(FigureMotion motion, float time, float duration, float amplitude) {
  FigurePose pose;
  // Written as a negated test so that NaN also ends in the rest pose.
  if (!(duration > 0)) return pose;
  const float p = time / duration;
  if (!(p > 0 && p < 1)) return pose;  // exactly at rest at both ends of the cycle
  const float wave = std::sin(2 * kPi * p);            // one swing each way per cycle
  const float swell = (1 - std::cos(2 * kPi * p)) / 2;  // 0 → 1 → 0 per cycle
  const float a = amplitude;
  switch (motion) {
    case FigureMotion::None: break;
    case FigureMotion::Bob: pose.offset.y = 0.03f * a * swell; break;
    case FigureMotion::Pulse: pose.scale = {1 + 0.08f * a * swell, 1 + 0.08f * a * swell}; break;
    // Three full swings per cycle, where Sway makes one.
    case FigureMotion::Shake: pose.offset.x = 0.03f * a * std::sin(6 * kPi * p); break;
    case FigureMotion::Sway: pose.rotation = 8 * a * wave; break;
    case FigureMotion::Spin: pose.rotation = -360 * p; break;  // one clockwise turn
    case FigureMotion::Squash: pose.scale = {1 + 0.1f * a * swell, 1 - 0.1f * a * swell}; break;
    // A parabola: 4p(1 - p) is 0 at both ends and 1 at p = 0.5, so the peak is 0.2 at amplitude 1.
    case FigureMotion::Jump: pose.offset.y = 0.2f * a * 4 * p * (1 - p); break;
  }
  return pose;
}

// The pointer leads into this figure's own map, so it must not be used after the figure is gone.
const FigureAnimation* FigureData::FindAnimation(std::string_view n) const {
  auto it = animations_.find(n);
  return it == animations_.end() ? nullptr : &it->second;
}

std::shared_ptr<const FigureData> FigureData::Parse(const std::string& text, const std::string& fileName) {
  const json j = detail::ParseAnimationJson(text, fileName);
  auto f = std::make_shared<FigureData>();
  f->name_ = fileName;
  CheckKeys(j, {"sprite", "animations"}, fileName);
  // A null sprite counts the same as a missing one.
  if (auto s = j.find("sprite"); s != j.end() && !s->is_null()) f->sprite_ = SpriteAt(*s, fileName);
  auto anims = j.find("animations");
  if (anims == j.end() || !anims->is_object() || anims->empty())
    DataError(fileName, "needs \"animations\": an object of named animations");
  for (auto it = anims->begin(); it != anims->end(); ++it) {
    const std::string where = fileName + ": animation \"" + it.key() + "\"";
    const json& a = it.value();
    CheckKeys(a, {"duration", "motion", "amplitude", "sprite"}, where);
    FigureAnimation out;
    out.name = it.key();
    auto d = a.find("duration");
    // Tested after conversion to float, so a tiny number that rounds to 0 is refused too.
    if (d == a.end() || !d->is_number() || !(d->get<float>() > 0)) DataError(where, "needs a \"duration\" above 0");
    out.duration = d->get<float>();
    if (auto m = a.find("motion"); m != a.end()) {
      if (!m->is_string() || !ParseFigureMotion(m->get<std::string>(), out.motion))
        DataError(where, "unknown motion " + m->dump() + " (none, bob, pulse, shake, sway, spin, squash or jump)");
    }
    // Without this key the default in FigureAnimation stays.
    if (auto amp = a.find("amplitude"); amp != a.end()) {
      if (!amp->is_number()) DataError(where, "\"amplitude\" must be a number");
      out.amplitude = amp->get<float>();
    }
    if (auto s = a.find("sprite"); s != a.end() && !s->is_null()) out.sprite = SpriteAt(*s, where);
    f->animations_.emplace(out.name, std::move(out));
  }
  return f;
}

std::shared_ptr<const FigureData> FigureData::Load(const std::string& assetPath) {
  return Cache().Get(assetPath, [](const std::string& text, const std::string& file) { return Parse(text, file); });
}

// Figures that components still hold stay alive through their shared pointers.
void FigureData::ClearCache() { Cache().Clear(); }

void FieldTraits<std::shared_ptr<const FigureData>>::Load(std::shared_ptr<const FigureData>& v, const nlohmann::json& j,
                                                         LoadContext& ctx) {
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) detail::FieldTypeError(ctx, "a figure asset path or null", j);
  try {
    // If loading throws, the assignment never happens and v keeps its earlier figure.
    v = FigureData::Load(j.get<std::string>());
  } catch (const AnimationDataError& e) {
    ctx.Fail(std::string("figure: ") + e.what());
  }
}

}  // namespace engine
