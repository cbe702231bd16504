#pragma once
// Animator controllers: state machines kept as data (JSON under assets/,
// "animators/round" → <assets>/animators/round.json). A controller holds
// parameters (int, float, bool, trigger) and layers; each layer has states
// with property tracks over child paths, timed events and state behaviours,
// and transitions between them. The file format is in docs/animation.md.
//
// A controller is immutable once parsed and shared by every Animator that
// plays it; each Animator keeps its own state (current states, parameters,
// behaviour instances).
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/object/type_info.h"

namespace engine {

// A malformed or missing animation data file (controller or figure); the
// message names the file and the place in it.
class AnimationDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AnimatorParameterType { Int, Float, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Int;
  float defaultValue = 0;  // ints and bools as numbers; triggers start unset
};

struct AnimatorCondition {
  // If: trigger set / bool true. IfNot: bool false. The comparisons take ints
  // and floats (Equals / NotEquals only ints).
  enum class Mode { If, IfNot, Equals, NotEquals, Greater, Less };
  int parameter = -1;  // index into the controller's parameters
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int to = -1;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;  // normalized time of the source state
  // For transitions from any state: whether it may re-enter the state it
  // leads to while that state plays.
  bool canTransitionToSelf = false;
};

// One animated property of one object, keyed over the state's own time.
struct PropertyTrack {
  enum class Property { X, Y, ScaleX, ScaleY, Scale, Rotation, Opacity, Fill, Active };
  std::string path;  // child path from the animated object; empty: the object itself
  Property property = Property::X;
  std::vector<std::pair<float, float>> keys;  // (time in seconds, value), time ascending

  // Linear between keys, held before the first and after the last; "active"
  // steps (the last key at or before t).
  float Sample(float t) const;
};

struct AnimationEventData {
  float time = 0;        // seconds into the state, 0..length
  std::string function;  // message name sent to the animated object
  MessageArg argument;   // none, string, int or float
};

struct AnimatorState {
  std::string name;
  std::string tag;
  float length = 1;  // seconds of one cycle at speed 1
  float speed = 1;
  bool loop = false;
  std::vector<PropertyTrack> tracks;
  std::vector<AnimationEventData> events;  // sorted by time, file order among equals
  std::vector<AnimatorTransition> transitions;
  std::vector<std::string> behaviours;  // registered state behaviour names
};

struct AnimatorLayer {
  std::string name;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyState;  // checked before the current state's own

  int FindState(std::string_view name) const;
};

class AnimatorController {
 public:
  // The controller at an asset path, loaded once and cached. Throws
  // AnimationDataError naming the file when it is missing or malformed.
  static std::shared_ptr<const AnimatorController> Load(const std::string& assetPath);
  // Parses controller JSON; `fileName` names the source in errors.
  static std::shared_ptr<const AnimatorController> Parse(const std::string& text, const std::string& fileName);
  static void ClearCache();

  const std::string& name() const { return name_; }
  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimatorLayer>& layers() const { return layers_; }
  int FindParameter(std::string_view name) const;

 private:
  friend struct ControllerParser;
  std::string name_;
  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimatorLayer> layers_;
};

// Scene fields holding a controller: its asset path, or null for none.
template <>
struct FieldTraits<std::shared_ptr<const AnimatorController>> {
  static void Load(std::shared_ptr<const AnimatorController>& v, const nlohmann::json& j, LoadContext& ctx);
  static void Remap(std::shared_ptr<const AnimatorController>&, const RemapContext&) {}
};

}  // namespace engine
