/*
 * Builds animator controllers from JSON and samples their property tracks. Load looks in a shared
 * cache and calls Parse on a miss; ControllerParser then works down from Root through layers to
 * states, tracks, events and transitions. Order matters: parameters are read before layers, and a
 * layer's states before its transitions, because names are turned into indices on the way. The
 * first fault throws, so a partly built controller is neither returned nor cached. Animator
 * divides by lengths and uses the indices without testing them again, so the checks made here must
 * hold.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>

#include "anim_files.h"
#include "engine/anim/state_machine_behaviour.h"

namespace engine {

using nlohmann::json;
using detail::CheckKeys;
using detail::DataError;

namespace {

// Created on first use, so it does not depend on the order in which statics are initialized.
detail::AssetCache<AnimatorController>& Cache() {
  static detail::AssetCache<AnimatorController> cache;
  return cache;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Only a missing key gives the fallback; a value of the wrong type, null included, is an error.
// Flag follows the same rule.
float Number(const json& j, const char* key, float fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) DataError(where, Quoted(key) + " must be a number");
  return it->get<float>();
}

bool Flag(const json& j, const char* key, bool fallback, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_boolean()) DataError(where, Quoted(key) + " must be true or false");
  return it->get<bool>();
}

// A required text must be present but may be empty, and an optional one that is missing reads the
// same as an empty one.
std::string Text(const json& j, const char* key, const std::string& where, bool required) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) DataError(where, "needs " + Quoted(key));
    return {};
  }
  if (!it->is_string()) DataError(where, Quoted(key) + " must be a string");
  return it->get<std::string>();
}

// Null means the key is missing, which differs from an empty array. The pointer leads into j and
// is valid only as long as j is.
const json* List(const json& j, const char* key, const std::string& where) {
  auto it = j.find(key);
  if (it == j.end()) return nullptr;
  if (!it->is_array()) DataError(where, Quoted(key) + " must be an array");
  return &*it;
}

struct PropertyName {
  const char* name;
  PropertyTrack::Property property;
};
// The property names accepted in files. A new one also needs a case in Animator::ApplyTracks and a
// place in the message in Track.
constexpr PropertyName kProperties[] = {
    {"x", PropertyTrack::Property::X},
    {"y", PropertyTrack::Property::Y},
    {"scaleX", PropertyTrack::Property::ScaleX},
    {"scaleY", PropertyTrack::Property::ScaleY},
    {"scale", PropertyTrack::Property::Scale},
    {"rotation", PropertyTrack::Property::Rotation},
    {"opacity", PropertyTrack::Property::Opacity},
    {"fill", PropertyTrack::Property::Fill},
    {"active", PropertyTrack::Property::Active},
};

}  // namespace

// Before the first key and after the last the value is held. Between keys it is interpolated: keys
// (0, 10) and (2, 30) give 15 at 0.5. Two keys at one time make a jump, with the earlier value at
// exactly that time and the later one right after.
float PropertyTrack::Sample(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().first) return keys.front().second;
  if (t >= keys.back().first) return keys.back().second;
  std::size_t i = 1;
  while (keys[i].first < t) ++i;  // keys[i-1].first < t <= keys[i].first
  const auto& [t0, v0] = keys[i - 1];
  const auto& [t1, v1] = keys[i];
  // Switches on reaching a key. Interpolating from 0 to 1 would make ApplyTracks flip the object
  // halfway between the keys.
  if (property == Property::Active) return t >= t1 ? v1 : v0;
  const float span = t1 - t0;
  return span > 0 ? Lerp(v0, v1, (t - t0) / span) : v1;
}

int AnimatorLayer::FindState(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// The index found is also the parameter's place in Animator's values_ and what conditions store.
int AnimatorController::FindParameter(std::string_view n) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == n) return static_cast<int>(i);
  return -1;
}

// Builds a controller from its JSON, naming the file and the place of every fault.
struct ControllerParser {
  // Filled in while parsing: conditions look up parameters that were added here earlier.
  AnimatorController& c;
  std::string file;

  void Root(const json& j) {
    if (!j.is_object()) DataError(file, "a controller is a JSON object");
    // There are two forms: a "layers" array, or a single layer whose keys sit directly in the
    // root. The allowed keys differ, so a file mixing "layers" with a root "states" is refused.
    const bool layered = j.contains("layers");
    if (layered)
      CheckKeys(j, {"parameters", "layers"}, file);
    else
      CheckKeys(j, {"parameters", "defaultState", "states", "anyState"}, file);
    // Parameters go first, since Condition turns their names into indices.
    if (const json* ps = List(j, "parameters", file))
      for (const json& p : *ps) Parameter(p);
    if (layered) {
      const json* ls = List(j, "layers", file);
      if (ls->empty()) DataError(file, "\"layers\" is empty");
      for (std::size_t i = 0; i < ls->size(); ++i) Layer((*ls)[i], "layer " + std::to_string(i), true);
    } else {
      // The root doubles as the layer here. Its keys were checked above, and checking them as a
      // layer's would refuse "parameters".
      Layer(j, "layer 0", false);
    }
  }

  void Parameter(const json& p) {
    const std::string where = file + ": parameters";
    CheckKeys(p, {"name", "type", "default"}, where);
    AnimatorParameter out;
    out.name = Text(p, "name", where, true);
    const std::string here = where + " " + Quoted(out.name);
    // Checked before the parameter is added, so it cannot find itself.
    if (c.FindParameter(out.name) >= 0) DataError(here, "declared twice");
    const std::string type = Text(p, "type", here, true);
    if (type == "int")
      out.type = AnimatorParameterType::Int;
    else if (type == "float")
      out.type = AnimatorParameterType::Float;
    else if (type == "bool")
      out.type = AnimatorParameterType::Bool;
    else if (type == "trigger")
      out.type = AnimatorParameterType::Trigger;
    else
      DataError(here, "unknown type " + Quoted(type) + " (int, float, bool or trigger)");
    // Values of every type are kept as a number, with true as 1 and false as 0. Triggers take no
    // default and so cannot start out set by the file.
    if (auto d = p.find("default"); d != p.end()) {
      if (out.type == AnimatorParameterType::Trigger) DataError(here, "a trigger has no default");
      if (out.type == AnimatorParameterType::Bool) {
        if (!d->is_boolean()) DataError(here, "\"default\" must be true or false");
        out.defaultValue = d->get<bool>() ? 1.0f : 0.0f;
      } else if (out.type == AnimatorParameterType::Int) {
        if (!d->is_number_integer()) DataError(here, "\"default\" must be an integer");
        out.defaultValue = static_cast<float>(d->get<int>());
      } else {
        if (!d->is_number()) DataError(here, "\"default\" must be a number");
        out.defaultValue = d->get<float>();
      }
    }
    c.parameters_.push_back(std::move(out));
  }

  // Reads states in a first pass and transitions in a second, so a transition may lead to a state
  // listed later or to its own.
  void Layer(const json& j, const std::string& fallbackName, bool ownObject) {
    AnimatorLayer layer;
    std::string where = file + ": " + fallbackName;
    if (ownObject) {
      CheckKeys(j, {"name", "defaultState", "states", "anyState"}, where);
      layer.name = Text(j, "name", where, false);
      if (!layer.name.empty()) where = file + ": layer " + Quoted(layer.name);
    }
    const json* states = List(j, "states", where);
    if (!states || states->empty()) DataError(where, "needs at least one state in \"states\"");
    for (const json& s : *states) layer.states.push_back(State(s, where));
    for (std::size_t i = 0; i < layer.states.size(); ++i)
      for (std::size_t k = 0; k < i; ++k)
        if (layer.states[k].name == layer.states[i].name)
          DataError(where, "state " + Quoted(layer.states[i].name) + " declared twice");

    // Transition targets refer to states by name; resolve them now that all are known.
    for (std::size_t i = 0; i < states->size(); ++i) {
      // The JSON array and layer.states run in parallel, so one index serves both.
      const json& s = (*states)[i];
      const std::string here = where + " state " + Quoted(layer.states[i].name);
      if (const json* ts = List(s, "transitions", here))
        for (const json& t : *ts) layer.states[i].transitions.push_back(Transition(t, layer, here, false));
    }
    if (const json* any = List(j, "anyState", where))
      for (const json& t : *any) layer.anyState.push_back(Transition(t, layer, where + " anyState", true));

    const std::string def = Text(j, "defaultState", where, false);
    // A missing or empty name leaves the default that AnimatorLayer starts with.
    if (!def.empty()) {
      layer.defaultState = layer.FindState(def);
      if (layer.defaultState < 0) DataError(where, "default state " + Quoted(def) + " is not a state of the layer");
    }
    c.layers_.push_back(std::move(layer));
  }

  AnimatorState State(const json& s, const std::string& layerWhere) {
    AnimatorState st;
    CheckKeys(s, {"name", "tag", "length", "speed", "loop", "tracks", "events", "transitions", "behaviours"},
              layerWhere + " state");
    st.name = Text(s, "name", layerWhere + " state", true);
    const std::string where = layerWhere + " state " + Quoted(st.name);
    st.tag = Text(s, "tag", where, false);
    // Read before the tracks and events, whose times are checked against it.
    st.length = Number(s, "length", 1, where);
    // Playback divides by the length to get normalized times and cycles.
    if (!(st.length > 0)) DataError(where, "\"length\" must be above 0");
    st.speed = Number(s, "speed", 1, where);
    // Speed 0 is allowed and holds the state at one time; StepLayer only moves forward.
    if (st.speed < 0) DataError(where, "\"speed\" may not be negative");
    st.loop = Flag(s, "loop", false, where);
    if (const json* tracks = List(s, "tracks", where))
      for (std::size_t i = 0; i < tracks->size(); ++i)
        st.tracks.push_back(Track((*tracks)[i], st.length, where + " track " + std::to_string(i)));
    if (const json* events = List(s, "events", where))
      for (std::size_t i = 0; i < events->size(); ++i)
        st.events.push_back(Event((*events)[i], st.length, where + " event " + std::to_string(i)));
    // FireEvents goes through the list as it stands, so this order is the firing order. Events at
    // the same time keep their order in the file.
    std::stable_sort(st.events.begin(), st.events.end(),
                     [](const AnimationEventData& a, const AnimationEventData& b) { return a.time < b.time; });
    if (const json* bs = List(s, "behaviours", where))
      for (const json& b : *bs) {
        if (!b.is_string()) DataError(where, "\"behaviours\" lists behaviour names");
        const std::string name = b.get<std::string>();
        // Names are checked at load, so behaviours must be registered before a controller that
        // uses them is loaded.
        if (!StateBehaviourRegistry::Has(name)) DataError(where, "unknown state behaviour " + Quoted(name));
        st.behaviours.push_back(name);
      }
    return st;
  }

  PropertyTrack Track(const json& t, float length, const std::string& where) {
    CheckKeys(t, {"path", "property", "keys"}, where);
    PropertyTrack out;
    out.path = Text(t, "path", where, false);
    // "." and a missing path both mean the animator's own object, which ApplyTracks recognizes by
    // the empty path.
    if (out.path == ".") out.path.clear();
    const std::string prop = Text(t, "property", where, true);
    bool found = false;
    for (const auto& p : kProperties)
      if (prop == p.name) {
        out.property = p.property;
        found = true;
      }
    if (!found)
      DataError(where, "unknown property " + Quoted(prop) +
                           " (x, y, scaleX, scaleY, scale, rotation, opacity, fill or active)");
    const json* keys = List(t, "keys", where);
    if (!keys || keys->empty()) DataError(where, "needs at least one key in \"keys\"");
    for (const json& k : *keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !(k[1].is_number() || k[1].is_boolean()))
        DataError(where, "a key is [time, value], got " + k.dump());
      const float time = k[0].get<float>();
      // Booleans become 1 and 0, which suits "active" tracks and their 0.5 threshold.
      const float value = k[1].is_boolean() ? (k[1].get<bool>() ? 1.0f : 0.0f) : k[1].get<float>();
      // The small margin accepts times that are past the end only through rounding.
      if (time < 0 || time > length + 1e-4f) DataError(where, "key time " + k[0].dump() + " is outside the state's length");
      // Sample searches forward and needs ordered keys. Equal times are accepted and make a jump.
      if (!out.keys.empty() && time < out.keys.back().first) DataError(where, "key times must not decrease");
      out.keys.emplace_back(time, value);
    }
    return out;
  }

  AnimationEventData Event(const json& e, float length, const std::string& where) {
    CheckKeys(e, {"time", "function", "string", "int", "float"}, where);
    AnimationEventData out;
    // Tested separately because Number would quietly put an event without a time at 0.
    if (!e.contains("time")) DataError(where, "needs \"time\"");
    out.time = Number(e, "time", 0, where);
    if (out.time < 0 || out.time > length + 1e-4f) DataError(where, "\"time\" is outside the state's length");
    // A time let through by the margin is moved back to the end: 1.00005 in a state of length 1
    // becomes 1.
    out.time = std::min(out.time, length);
    out.function = Text(e, "function", where, true);
    int arguments = 0;
    if (e.contains("string")) {
      out.argument = Text(e, "string", where, true);
      ++arguments;
    }
    if (auto it = e.find("int"); it != e.end()) {
      if (!it->is_number_integer()) DataError(where, "\"int\" must be an integer");
      out.argument = it->get<int>();
      ++arguments;
    }
    if (e.contains("float")) {
      out.argument = Number(e, "float", 0, where);
      ++arguments;
    }
    // The counter catches mixed arguments, such as an "int" next to a "string". With none, the
    // event keeps its default argument.
    if (arguments > 1) DataError(where, "an event takes at most one argument");
    return out;
  }

  AnimatorTransition Transition(const json& t, const AnimatorLayer& layer, const std::string& where, bool fromAny) {
    const std::string here = where + " transition";
    CheckKeys(t, {"to", "conditions", "hasExitTime", "exitTime", "canTransitionToSelf"}, here);
    AnimatorTransition out;
    const std::string to = Text(t, "to", here, true);
    out.to = layer.FindState(to);
    if (out.to < 0) DataError(here, "to unknown state " + Quoted(to));
    // Giving "exitTime" is enough to make this an exit-time transition, and "hasExitTime": true
    // alone exits at 1, the end of the first cycle.
    out.hasExitTime = Flag(t, "hasExitTime", t.contains("exitTime"), here);
    out.exitTime = Number(t, "exitTime", 1, here);
    if (out.exitTime < 0) DataError(here, "\"exitTime\" may not be negative");
    // ReadyConditionTransition tests any-state transitions by their conditions alone and would
    // ignore the exit time.
    if (fromAny && out.hasExitTime) DataError(here, "a transition from any state has no exit time");
    // Playback reads this for any-state transitions only; a state's own transition may lead back
    // to itself regardless.
    out.canTransitionToSelf = Flag(t, "canTransitionToSelf", false, here);
    if (const json* cs = List(t, "conditions", here))
      for (const json& cj : *cs) out.conditions.push_back(Condition(cj, here));
    // An empty condition list holds, so such a transition would be taken at every check.
    if (out.conditions.empty() && !out.hasExitTime) DataError(here, "needs conditions or an exit time");
    return out;
  }

  AnimatorCondition Condition(const json& j, const std::string& where) {
    CheckKeys(j, {"param", "is", "equals", "notEquals", "greater", "less"}, where + " condition");
    const std::string name = Text(j, "param", where + " condition", true);
    const std::string here = where + " condition on " + Quoted(name);
    AnimatorCondition out;
    out.parameter = c.FindParameter(name);
    if (out.parameter < 0) DataError(here, "no such parameter");
    const AnimatorParameterType type = c.parameters_[out.parameter].type;

    // Finds the single comparison key present, or leaves null for none; which keys are allowed
    // depends on the parameter's type below.
    const char* op = nullptr;
    for (const char* k : {"is", "equals", "notEquals", "greater", "less"})
      if (j.contains(k)) {
        if (op) DataError(here, "a condition takes one comparison");
        op = k;
      }
    const std::string o = op ? op : "";
    switch (type) {
      case AnimatorParameterType::Trigger:
        if (op) DataError(here, "a trigger condition takes no comparison");
        out.mode = AnimatorCondition::Mode::If;
        return out;
      case AnimatorParameterType::Bool:
        if (op && o != "is") DataError(here, "a bool condition compares with \"is\"");
        // Without "is" the bool must be true, so {"param": "run"} gives If and adding "is": false
        // gives IfNot.
        out.mode = !op || Flag(j, "is", true, here) ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
        return out;
      case AnimatorParameterType::Int:
      case AnimatorParameterType::Float: {
        const bool isInt = type == AnimatorParameterType::Int;
        if (!op || o == "is") DataError(here, isInt ? "needs equals, notEquals, greater or less" : "needs greater or less");
        if (!isInt && (o == "equals" || o == "notEquals")) DataError(here, "a float condition needs greater or less");
        const json& v = j[o];
        if (isInt ? !v.is_number_integer() : !v.is_number()) DataError(here, Quoted(o) + " must be a number");
        out.threshold = v.get<float>();
        out.mode = o == "equals"      ? AnimatorCondition::Mode::Equals
                   : o == "notEquals" ? AnimatorCondition::Mode::NotEquals
                   : o == "greater"   ? AnimatorCondition::Mode::Greater
                                      : AnimatorCondition::Mode::Less;
        return out;
      }
    }
    return out;
  }
};

// The file name becomes the controller's name, which Animator's warnings show, and starts the
// fault messages.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const std::string& text, const std::string& fileName) {
  auto c = std::make_shared<AnimatorController>();
  c->name_ = fileName;
  ControllerParser p{*c, fileName};
  p.Root(detail::ParseAnimationJson(text, fileName));
  return c;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(const std::string& assetPath) {
  // Loading the same file again returns the same shared object. A parse that throws stores
  // nothing, so the next Load reads the file again.
  return Cache().Get(assetPath, [](const std::string& text, const std::string& file) { return Parse(text, file); });
}

// Controllers in use live on through their shared pointers. A later Load creates a new object,
// which an animator given it treats as a different controller.
void AnimatorController::ClearCache() { Cache().Clear(); }

void FieldTraits<std::shared_ptr<const AnimatorController>>::Load(std::shared_ptr<const AnimatorController>& v,
                                                                  const nlohmann::json& j, LoadContext& ctx) {
  // Null clears the field. A string is loaded as an asset path, and a fault in that file is passed
  // to the load context instead of leaving as an AnimationDataError.
  if (j.is_null()) {
    v.reset();
    return;
  }
  if (!j.is_string()) detail::FieldTypeError(ctx, "a controller asset path or null", j);
  try {
    v = AnimatorController::Load(j.get<std::string>());
  } catch (const AnimationDataError& e) {
    ctx.Fail(std::string("animator controller: ") + e.what());
  }
}

}  // namespace engine
