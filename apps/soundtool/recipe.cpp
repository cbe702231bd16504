/*
 * Reads the JSON recipes into checked Clip values and supplies the curve, note and length
 * arithmetic that belongs to them. LoadRecipes parses the text, ParseRecipes checks the top level
 * and hands each clip to ParseClip, which builds layers and tracks through ParseVoice, ParseCurve
 * and ParseNotes. Reader carries a dotted path down the objects so that an error can name its
 * place. The first problem throws, so a caller gets a full RecipeBook or none. Within a clip, kind
 * and sample rate are settled before the voices, because length rules and frequency limits depend
 * on them.
 */
#include "recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/splitmix.h"

namespace soundtool {

using nlohmann::json;

namespace {

// Sanity limits; the shipped clips stay well inside them.
constexpr double kMaxEffectSeconds = 5.0;
// Also the latest time a curve point may have, in effects as well as music.
constexpr double kMaxMusicSeconds = 60.0;

// Reads one JSON object and refuses keys it was not asked about, so a typo in a
// recipe ("atack") is an error rather than a silently ignored setting.
class Reader {
 public:
  // Keeps a reference to `j`, not a copy, so the JSON value must outlive the Reader. `known` has
  // to list every key the caller will read, optional ones included, or a valid recipe is refused
  // here.
  Reader(const json& j, std::string where, std::initializer_list<const char*> known) : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) Fail("expected an object");
    std::set<std::string> k(known.begin(), known.end());
    for (const auto& item : j_.items())
      if (!k.count(item.key())) Fail("unknown key \"" + item.key() + "\"");
  }

  [[noreturn]] void Fail(const std::string& what) const { throw RecipeError(where_ + ": " + what); }
  const std::string& Where() const { return where_; }
  std::string At(const std::string& key) const { return where_ + "." + key; }
  bool Has(const char* key) const { return j_.contains(key); }
  const json& Get(const char* key) const {
    if (!Has(key)) Fail(std::string("missing \"") + key + "\"");
    return j_.at(key);
  }

  // Optional setting: a missing key gives `def` as it is, without a range check. The overload
  // without `def` makes the key required.
  double Num(const char* key, double def, double lo, double hi) const {
    if (!Has(key)) return def;
    return CheckedNum(j_.at(key), At(key), lo, hi);
  }
  double Num(const char* key, double lo, double hi) const {
    Get(key);
    return CheckedNum(j_.at(key), At(key), lo, hi);
  }
  std::string Str(const char* key) const {
    const json& v = Get(key);
    if (!v.is_string()) Fail(std::string("\"") + key + "\" must be a string");
    return v.get<std::string>();
  }
  bool Bool(const char* key, bool def) const {
    if (!Has(key)) return def;
    if (!j_.at(key).is_boolean()) Fail(std::string("\"") + key + "\" must be true or false");
    return j_.at(key).get<bool>();
  }

  static double CheckedNum(const json& v, const std::string& where, double lo, double hi) {
    if (!v.is_number()) throw RecipeError(where + ": expected a number");
    double d = v.get<double>();
    // NaN compares false with both bounds, so only the isfinite test can catch it.
    if (!std::isfinite(d) || d < lo || d > hi) {
      std::ostringstream s;
      s << where << ": " << d << " is outside " << lo << ".." << hi;
      throw RecipeError(s.str());
    }
    return d;
  }

 private:
  const json& j_;
  std::string where_;
};

// A plain number becomes a one-point curve; a list becomes breakpoints, each checked against
// lo..hi. With `log` set, `lo` must be above zero, because Curve::At divides by one value and
// raises the ratio to a power.
Curve ParseCurve(const json& v, const std::string& where, double lo, double hi, bool log) {
  if (v.is_number()) return Curve::Constant(Reader::CheckedNum(v, where, lo, hi), log);
  if (!v.is_array() || v.empty()) throw RecipeError(where + ": expected a number or a list of [seconds, value] points");
  Curve c;
  c.logarithmic = log;
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::string at = where + "[" + std::to_string(i) + "]";
    const json& p = v[i];
    if (!p.is_array() || p.size() != 2) throw RecipeError(at + ": expected [seconds, value]");
    double t = Reader::CheckedNum(p[0], at, 0.0, kMaxMusicSeconds);
    // Equal times pass on purpose of the `<`: two points at the same second make a jump, as in [1,
    // 200], [1, 400].
    if (!c.points.empty() && t < c.points.back().first) throw RecipeError(at + ": points must be in time order");
    c.points.emplace_back(t, Reader::CheckedNum(p[1], at, lo, hi));
  }
  return c;
}

Osc ParseOsc(const Reader& r) {
  std::string s = r.Str("osc");
  if (s == "sine") return Osc::Sine;
  if (s == "triangle") return Osc::Triangle;
  if (s == "square") return Osc::Square;
  if (s == "saw") return Osc::Saw;
  if (s == "noise") return Osc::Noise;
  if (s == "pluck") return Osc::Pluck;
  r.Fail("unknown osc \"" + s + "\" (sine, triangle, square, saw, noise or pluck)");
}

// A voice object may name an instrument as its "base"; its own keys then override the base's.
json Resolve(const json& v, const json& instruments, const std::string& where) {
  if (!v.is_object() || !v.contains("base")) return v;
  if (!v["base"].is_string()) throw RecipeError(where + ": \"base\" must be an instrument name");
  std::string name = v["base"].get<std::string>();
  if (!instruments.contains(name)) throw RecipeError(where + ": no instrument \"" + name + "\"");
  // The base is resolved first, so a chain of instruments is flattened from its root upwards and
  // the nearest setting wins.
  json merged = Resolve(instruments[name], instruments, "instruments." + name);
  // A JSON merge patch goes into nested objects: {"env": {"r": 0.3}} changes the release and keeps
  // the base's other env values. Lists are replaced whole, and a null removes the inherited key,
  // which is how a voice can drop a base's "freq" to give a "note" instead.
  merged.merge_patch(v);
  // ParseVoice does not list "base" among its known keys, so leaving it in would make Reader
  // refuse the voice.
  merged.erase("base");
  return merged;
}

// `timed`: a layer, with its own start and length; otherwise an instrument played by notes.
Voice ParseVoice(const json& raw, const json& instruments, std::string where, bool timed, double nyquist) {
  // The merged object has to stay in this local, since `r` and the nested readers refer into it.
  // The checks below therefore see inherited and own settings alike.
  json j = Resolve(raw, instruments, where);
  if (raw.is_object() && raw.contains("base")) where += " (on \"" + raw["base"].get<std::string>() + "\")";
  Reader r(j, where,
           {"osc", "freq", "note", "pitch", "start", "length", "legato", "gain", "duty", "detune", "env", "fm",
            "vibrato", "filter", "formants", "pluck", "about"});
  Voice v;
  v.osc = ParseOsc(r);
  if (r.Has("freq") && r.Has("note")) r.Fail("give \"freq\" or \"note\", not both");
  if (r.Has("freq")) v.freq = ParseCurve(r.Get("freq"), r.At("freq"), 20.0, nyquist, true);
  if (r.Has("note")) v.freq = Curve::Constant(NoteFrequency(r.Str("note")), true);
  // Noise has no pitch to set. An instrument may also go without, because its notes bring the
  // frequencies; ParseClip checks the one case where they do not.
  if (timed && !v.freq && v.osc != Osc::Noise) r.Fail("missing \"freq\" or \"note\"");
  if (r.Has("pitch")) v.pitch = ParseCurve(r.Get("pitch"), r.At("pitch"), 0.05, 20.0, true);
  if (timed) {
    v.start = r.Num("start", 0.0, 0.0, kMaxEffectSeconds);
    v.length = r.Num("length", 0.001, kMaxMusicSeconds);
  } else {
    if (r.Has("start") || r.Has("length")) r.Fail("an instrument takes its times from the notes");
    v.legato = r.Num("legato", 0.9, 0.05, 1.0);
  }
  v.gain = r.Num("gain", 1.0, 0.0, 4.0);
  v.duty = r.Num("duty", 0.5, 0.05, 0.95);
  v.detune = r.Num("detune", 0.0, 0.0, 100.0);
  if (r.Has("env")) {
    Reader e(r.Get("env"), r.At("env"), {"a", "d", "s", "r"});
    // The fallbacks are the values already in `v.env`, so the defaults live in the Envelope struct
    // and a partial "env" keeps the rest of them.
    v.env.attack = e.Num("a", v.env.attack, 0.0, 10.0);
    v.env.decay = e.Num("d", v.env.decay, 0.0, 10.0);
    v.env.sustain = e.Num("s", v.env.sustain, 0.0, 1.0);
    v.env.release = e.Num("r", v.env.release, 0.0, 10.0);
  }
  if (r.Has("fm")) {
    if (v.osc != Osc::Sine) r.Fail("\"fm\" needs osc \"sine\"");
    Reader f(r.Get("fm"), r.At("fm"), {"ratio", "index", "decay"});
    v.fm = Fm{f.Num("ratio", 0.01, 20.0), f.Num("index", 0.0, 20.0), f.Num("decay", 0.0, 0.0, 10.0)};
  }
  if (r.Has("vibrato")) {
    Reader f(r.Get("vibrato"), r.At("vibrato"), {"rate", "depth"});
    v.vibrato = std::pair{f.Num("rate", 0.1, 20.0), f.Num("depth", 0.0, 2.0)};
  }
  if (r.Has("filter")) {
    Reader f(r.Get("filter"), r.At("filter"), {"type", "freq", "q"});
    Filter flt;
    std::string type = f.Str("type");
    if (type == "lowpass") flt.type = FilterType::Lowpass;
    else if (type == "highpass") flt.type = FilterType::Highpass;
    else if (type == "bandpass") flt.type = FilterType::Bandpass;
    else f.Fail("unknown filter type \"" + type + "\" (lowpass, highpass or bandpass)");
    // The limit stays 5% under half the sample rate: at 22050 Hz that is 11025 * 0.95, about 10474
    // Hz. Formants below use the same limit.
    flt.freq = ParseCurve(f.Get("freq"), f.At("freq"), 20.0, nyquist * 0.95, true);
    flt.q = f.Num("q", 0.707, 0.1, 50.0);
    v.filter = flt;
  }
  if (r.Has("formants")) {
    const json& list = r.Get("formants");
    if (!list.is_array() || list.empty()) r.Fail("\"formants\" must be a non-empty list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      Reader f(list[i], r.At("formants[" + std::to_string(i) + "]"), {"freq", "q", "gain"});
      Formant fm;
      fm.freq = ParseCurve(f.Get("freq"), f.At("freq"), 20.0, nyquist * 0.95, true);
      fm.q = f.Num("q", 6.0, 0.5, 50.0);
      fm.gain = f.Num("gain", 1.0, 0.0, 4.0);
      v.formants.push_back(fm);
    }
  }
  if (r.Has("pluck")) {
    if (v.osc != Osc::Pluck) r.Fail("\"pluck\" needs osc \"pluck\"");
    Reader f(r.Get("pluck"), r.At("pluck"), {"decay", "brightness"});
    v.pluck.decay = f.Num("decay", v.pluck.decay, 0.01, 10.0);
    v.pluck.brightness = f.Num("brightness", v.pluck.brightness, 0.0, 1.0);
  }
  return v;
}

double ParseBeats(std::string_view s, const std::string& where) {
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  // The whole text must be consumed, so "1x" fails although it starts with a number. Writing !(d >
  // 0) rather than d <= 0 also turns away NaN, and infinity fails the upper bound.
  if (ec != std::errc() || end != s.data() + s.size() || !(d > 0) || d > 64)
    throw RecipeError(where + ": bad length \"" + std::string(s) + "\" (beats, e.g. 1 or 0.5)");
  return d;
}

// "C4+E4+G4:2 r:1 E5:0.5 x:0.5 | ...": pitches joined by '+', then ':' and the length in
// beats. "r" is a rest, "x" a hit at the instrument's own frequency, '|' marks a bar.
std::vector<Note> ParseNotes(const std::string& text, const std::string& where, double nyquist) {
  std::vector<Note> notes;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    if (tok == "|") continue;
    std::string at = where + " \"" + tok + "\"";
    auto colon = tok.find(':');
    if (colon == std::string::npos) throw RecipeError(at + ": expected PITCH:BEATS");
    Note n;
    n.beats = ParseBeats(std::string_view(tok).substr(colon + 1), at);
    std::string pitches = tok.substr(0, colon);
    if (pitches == "r") {
      n.rest = true;
    } else if (pitches != "x") {
      // For "C4+E4" the first pass takes "C4" and moves `from` to 3, the second finds no further
      // '+', takes "E4" and stops. The `<=` lets an empty last part through to NoteFrequency, so
      // "C4+:1" and ":1" are errors and not shorter chords.
      std::size_t from = 0;
      while (from <= pitches.size()) {
        auto plus = pitches.find('+', from);
        std::string one = pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        double f = NoteFrequency(one);
        if (f >= nyquist) throw RecipeError(at + ": " + one + " is above the sample rate's limit");
        n.freqs.push_back(f);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    notes.push_back(n);
  }
  // Bar marks alone do not count as notes, so "| |" ends here too.
  if (notes.empty()) throw RecipeError(where + ": no notes");
  return notes;
}

double SequenceBeats(const std::vector<Note>& notes) {
  double b = 0;
  for (const Note& n : notes) b += n.beats;
  return b;
}

// Independent, order-free noise streams: each clip's seed comes from the file seed and its name.
std::uint64_t ClipSeed(std::uint64_t fileSeed, const std::string& name) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (unsigned char c : name) h = (h ^ c) * 1099511628211ull;
  // Only the file seed and the clip's own name go in: adding or reordering other clips leaves this
  // seed alone, while renaming the clip changes it.
  std::uint64_t z = fileSeed ^ h;
  return engine::SplitMix64(z);  // one step spreads the bits
}

Clip ParseClip(const std::string& name, const json& j, const json& instruments, int defaultRate,
               std::uint64_t fileSeed) {
  Reader r(j, name, {"kind", "about", "duration", "beats", "tempo", "sample_rate", "peak_db", "layers", "tracks"});
  Clip c;
  c.name = name;
  // Read before the rest because it decides whether "beats" or "duration" is allowed and which
  // peak level is the default.
  std::string kind = r.Str("kind");
  if (kind == "music") c.kind = Kind::Music;
  else if (kind == "effect") c.kind = Kind::Effect;
  else r.Fail("kind must be \"music\" or \"effect\"");

  c.sampleRate = defaultRate;
  if (r.Has("sample_rate")) {
    c.sampleRate = static_cast<int>(r.Num("sample_rate", 22050, 44100));
    if (c.sampleRate != 22050 && c.sampleRate != 44100) r.Fail("sample_rate must be 22050 or 44100");
  }
  const double nyquist = c.sampleRate / 2.0;
  c.tempo = r.Num("tempo", 120.0, 20.0, 400.0);
  if (c.kind == Kind::Music) {
    if (r.Has("duration")) r.Fail("music is measured in \"beats\", not \"duration\"");
    // 16 beats at tempo 120 last 16 * 60 / 120 = 8 s. The beat range alone does not bound the
    // time: 256 beats at that tempo would be 128 s, hence the check that follows.
    c.duration = r.Num("beats", 1.0, 256.0) * 60.0 / c.tempo;
    if (c.duration > kMaxMusicSeconds) r.Fail("music longer than 60 s");
  } else {
    if (r.Has("beats")) r.Fail("an effect is measured in \"duration\" seconds");
    c.duration = r.Num("duration", 0.01, kMaxEffectSeconds);
  }
  c.peakDb = r.Num("peak_db", c.kind == Kind::Music ? -12.0 : -6.0, -40.0, -0.5);
  c.seed = ClipSeed(fileSeed, name);

  if (r.Has("layers")) {
    const json& list = r.Get("layers");
    if (!list.is_array()) r.Fail("\"layers\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      Voice v = ParseVoice(list[i], instruments, r.At("layers[" + std::to_string(i) + "]"), true, nyquist);
      // Only the start is compared with the clip's end; a layer whose length reaches past it is
      // accepted here.
      if (v.start >= c.duration) r.Fail("layers[" + std::to_string(i) + "] starts after the clip ends");
      c.layers.push_back(std::move(v));
    }
  }
  if (r.Has("tracks")) {
    const json& list = r.Get("tracks");
    if (!list.is_array()) r.Fail("\"tracks\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::string at = r.At("tracks[" + std::to_string(i) + "]");
      Reader t(list[i], at, {"instrument", "notes", "gain", "loop", "about"});
      Track tr;
      const json& inst = t.Get("instrument");
      // An instrument given by name is wrapped as {"base": name}, so named and inline instruments
      // take the same path through Resolve and ParseVoice.
      json voice = inst.is_string() ? json{{"base", inst}} : inst;
      tr.instrument = ParseVoice(voice, instruments, t.At("instrument"), false, nyquist);
      tr.notes = ParseNotes(t.Str("notes"), t.At("notes"), nyquist);
      tr.gain = t.Num("gain", 1.0, 0.0, 4.0);
      tr.loop = t.Bool("loop", false);
      // An "x" is stored as a note that is not a rest and has no frequencies. Such a hit can sound
      // only with the instrument's own "freq", or with noise, which needs none.
      bool pitchless = std::any_of(tr.notes.begin(), tr.notes.end(), [](const Note& n) { return !n.rest && n.freqs.empty(); });
      if (pitchless && !tr.instrument.freq && tr.instrument.osc != Osc::Noise)
        t.Fail("\"x\" hits need an instrument with its own \"freq\"");
      double seconds = SequenceBeats(tr.notes) * 60.0 / c.tempo;
      // The small slack absorbs rounding when fractional beats are added up. A sequence shorter
      // than the clip passes, looped or not.
      if (seconds > c.duration + 1e-9) t.Fail("the notes run past the end of the clip");
      c.tracks.push_back(std::move(tr));
    }
  }
  if (c.layers.empty() && c.tracks.empty()) r.Fail("no layers and no tracks: the clip would be silent");
  return c;
}

}  // namespace

// Needs at least one point, and values above zero when logarithmic. Between 100 at 0 s and 400 at
// 1 s, t = 0.5 gives 100 * 4^0.5 = 200 in the log domain and 250 linearly.
double Curve::At(double t) const {
  if (t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  // The two returns above leave t strictly between the first and last times, so `hi` is neither
  // the first point nor the end and `lo` exists. When two inner points share the time t, the
  // search passes both and the later value applies from that moment.
  auto hi = std::upper_bound(points.begin(), points.end(), t, [](double x, const auto& p) { return x < p.first; });
  auto lo = hi - 1;
  double span = hi->first - lo->first;
  double x = span > 0 ? (t - lo->first) / span : 1.0;
  if (logarithmic) return lo->second * std::pow(hi->second / lo->second, x);
  return lo->second + (hi->second - lo->second) * x;
}

// Rounds to the nearest frame, halves upwards: 0.05 s at 22050 Hz is 1102.5, which becomes 1103.
std::size_t Clip::Frames() const { return static_cast<std::size_t>(std::llround(duration * sampleRate)); }

// Works through the MIDI number, where A4 is 69. "A4" gives (4 + 1) * 12 + 9 = 69, so 440 Hz;
// "Eb3" gives 4 * 12 + 4 - 1 = 51, about 155.6 Hz. The octave is one digit, 0 to 8, and
// accidentals may cross it: "Cb4" is the same pitch as "B3".
double NoteFrequency(const std::string& name) {
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  auto bad = [&]() -> RecipeError { return RecipeError("bad note \"" + name + "\" (e.g. A4, C#5, Eb3)"); };
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') throw bad();
  int semi = kSemis[name[0] - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') semi += 1, ++i;
  else if (name[i] == 'b') semi -= 1, ++i;
  // The length is tested first, so "C#" without an octave fails before name[i] is used as a digit.
  // It also refuses anything after the octave.
  if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') throw bad();
  int midi = (name[i] - '0' + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

RecipeBook ParseRecipes(const json& doc) {
  Reader r(doc, "sounds", {"about", "sample_rate", "seed", "instruments", "clips"});
  int rate = static_cast<int>(r.Num("sample_rate", 22050, 22050, 44100));
  if (rate != 22050 && rate != 44100) r.Fail("sample_rate must be 22050 or 44100");
  const json& seedJson = r.Get("seed");
  // The parser stores a non-negative integer from text as unsigned, but a document built in C++
  // from an int holds a signed one. Both are accepted; a fraction or a negative number is not.
  if (!seedJson.is_number_unsigned() && !(seedJson.is_number_integer() && seedJson.get<std::int64_t>() >= 0)) r.Fail("\"seed\" must be a non-negative integer");
  auto seed = seedJson.get<std::uint64_t>();
  json instruments = r.Has("instruments") ? r.Get("instruments") : json::object();
  if (!instruments.is_object()) r.Fail("\"instruments\" must be an object");
  const json& clips = r.Get("clips");
  if (!clips.is_object() || clips.empty()) r.Fail("\"clips\" must be a non-empty object");

  RecipeBook book;
  for (const auto& [name, body] : clips.items()) {  // nlohmann::json keeps keys sorted
    bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
    // The name becomes the file's name and the start of error paths, so characters such as '/',
    // '.' and spaces are kept out.
    if (!ok) r.Fail("clip name \"" + name + "\" must be lower-case letters, digits and '_'");
    book.clips.push_back(ParseClip(name, body, instruments, rate, seed));
  }
  return book;
}

RecipeBook LoadRecipes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path + ": cannot open");
  json doc;
  try {
    // Syntax errors are rethrown as RecipeError with the file's path in front, so callers see one
    // exception type for them and for bad settings.
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    throw RecipeError(path + ": " + e.what());
  }
  return ParseRecipes(doc);
}

}  // namespace soundtool
