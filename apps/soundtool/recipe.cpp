/*
 * Turns a JSON recipe document into clips ready to render, refusing whatever it does not
 * understand with an error that names the place. LoadRecipes parses the text, ParseRecipes checks
 * the top level, and ParseClip builds each clip from layers, which carry their own times, and
 * tracks, whose times come from notes or chords. Instruments and patterns stay raw until something
 * uses them, then Resolve and Tokens expand them. Pitches go from names to semitone numbers to
 * frequencies, and each is checked against half the clip's sample rate. The curve and clip helpers
 * near the end serve the finished data.
 */
#include "recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/splitmix.h"

namespace soundtool {

using nlohmann::json;

namespace {

// Sanity limits; the shipped clips stay well inside them.
constexpr double kMaxEffectSeconds = 5.0;
// Also bounds the times of curve points and the length of a layer, even in an effect.
constexpr double kMaxMusicSeconds = 180.0;

// Reads one JSON object and refuses keys it was not asked about, so a typo in a
// recipe ("atack") is an error rather than a silently ignored setting.
class Reader {
 public:
  // The object is held by reference, so the JSON must outlive the Reader. All keys are checked
  // here, before a value is read, so a misspelt optional key cannot pass as a missing one. `where`
  // is the path put in front of error messages.
  Reader(const json& j, std::string where, std::initializer_list<const char*> known) : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) Fail("expected an object");
    std::set<std::string> k(known.begin(), known.end());
    for (const auto& item : j_.items())
      if (!k.count(item.key())) Fail("unknown key \"" + item.key() + "\"");
  }

  // Marked as not returning, which lets ParseOsc end in a call to it without a return value.
  [[noreturn]] void Fail(const std::string& what) const { throw RecipeError(where_ + ": " + what); }
  const std::string& Where() const { return where_; }
  std::string At(const std::string& key) const { return where_ + "." + key; }
  bool Has(const char* key) const { return j_.contains(key); }
  const json& Get(const char* key) const {
    if (!Has(key)) Fail(std::string("missing \"") + key + "\"");
    return j_.at(key);
  }

  // The overloads differ by their count of numbers: three mean default, low and high for an
  // optional key, two mean low and high for a required one. So `Num("decay", 0.0, 0.0, 10.0)`
  // yields 0 when the key is missing, while `Num("ratio", 0.01, 20.0)` fails. The default itself
  // is not range-checked.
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

  // Static so that ParseCurve can check list elements, which have no key of their own. Both bounds
  // are allowed values. NaN compares false with either bound, so the finiteness test is what
  // refuses it.
  static double CheckedNum(const json& v, const std::string& where, double lo, double hi) {
    if (!v.is_number()) throw RecipeError(where + ": expected a number");
    double d = v.get<double>();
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

// A plain number becomes a constant curve, a list becomes its points. An empty list is refused
// because Curve::At reads the first and last point without asking. Callers that pass `log` give a
// `lo` above zero, which the ratio in Curve::At needs.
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
    // Equal times are allowed and make a jump: [0, 200], [1, 200], [1, 400] holds 200 until second
    // 1 and is 400 from there on.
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
  // Anything that is not an object is handed back as it is, and the Reader in ParseVoice then
  // reports it with its path.
  if (!v.is_object() || !v.contains("base")) return v;
  if (!v["base"].is_string()) throw RecipeError(where + ": \"base\" must be an instrument name");
  std::string name = v["base"].get<std::string>();
  if (!instruments.contains(name)) throw RecipeError(where + ": no instrument \"" + name + "\"");
  // The base is resolved first, so a chain of instruments is applied from the deepest one outwards
  // and the nearest setting wins.
  json merged = Resolve(instruments[name], instruments, "instruments." + name);
  // A merge patch goes into nested objects: a base `env` of a 0.01 and r 0.3 under a voice `env`
  // of r 0.1 gives a 0.01 and r 0.1. Lists are replaced whole, and a null removes the base's key,
  // which is how a voice can drop an inherited "note" in order to give "freq".
  merged.merge_patch(v);
  // The patch has copied "base" in as well; left there, the Reader would refuse it as an unknown
  // key.
  merged.erase("base");
  return merged;
}

// `timed`: a layer, with its own start and length; otherwise an instrument played by notes.
Voice ParseVoice(const json& raw, const json& instruments, std::string where, bool timed, double nyquist) {
  // The Reader and the references it returns point into this merged copy, so it has to live until
  // the voice is complete.
  json j = Resolve(raw, instruments, where);
  // Names the base in error messages, since the faulty value may stand in the instrument and not
  // in the voice.
  if (raw.is_object() && raw.contains("base")) where += " (on \"" + raw["base"].get<std::string>() + "\")";
  Reader r(j, where,
           {"osc", "freq", "note", "pitch", "start", "length", "legato", "gain", "duty", "detune", "env", "fm",
            "vibrato", "filter", "formants", "pluck", "about"});
  Voice v;
  v.osc = ParseOsc(r);
  // Tested on the merged object, so a "freq" in the voice and a "note" in its base count as both
  // being given.
  if (r.Has("freq") && r.Has("note")) r.Fail("give \"freq\" or \"note\", not both");
  if (r.Has("freq")) v.freq = ParseCurve(r.Get("freq"), r.At("freq"), 20.0, nyquist, true);
  if (r.Has("note")) v.freq = Curve::Constant(NoteFrequency(r.Str("note")), true);
  // Noise can sound without a pitch. An instrument may lack one too, because its notes bring it;
  // ParseTrack checks the "x" hits, which bring none.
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
    // Each default is the value the voice already holds, so an `env` that names only "r" leaves
    // the other three as they were.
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
    // Filter frequencies stop a little short of half the sample rate: at 22050 Hz that is 11025 *
    // 0.95 = 10473.75, while the voice's own "freq" may reach 11025.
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

// The whole text must be a number: "0.5" passes, while "0.5b" and an empty text fail. Writing the
// test as `!(d > 0)` refuses NaN along with zero and negative lengths, and the upper bound of 64
// refuses infinity.
double ParseBeats(std::string_view s, const std::string& where) {
  double d = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
  if (ec != std::errc() || end != s.data() + s.size() || !(d > 0) || d > 64)
    throw RecipeError(where + ": bad length \"" + std::string(s) + "\" (beats, e.g. 1 or 0.5)");
  return d;
}

// Defined further down in a second unnamed namespace block, which within one source file is the
// same namespace; ParseNotes needs the declaration here.
int NoteMidi(const std::string& name);

// The clip's named patterns: note or chord text that sequences take in by "@name".
using Patterns = std::map<std::string, std::string, std::less<>>;

struct Token {
  std::string text;   // "E5:0.5", "Am:4", "r:1"
  int transpose = 0;  // semitones, from the "@name+N" that brought it in
};

// Splits a sequence into its tokens, taking patterns in where they are named:
// "@verse" plays the pattern as written, "@verse+5" a fourth higher, "@verse-12"
// an octave lower. Patterns may name patterns; a circle is an error.
void Tokens(const std::string& text, const Patterns& patterns, const std::string& where, int transpose, int depth,
            std::vector<Token>& out) {
  // The text itself is depth 0 and patterns may nest eight deep. A circle would recurse without
  // end, so the depth is what reveals it; an honest chain of nine is refused as well.
  if (depth > 8) throw RecipeError(where + ": patterns name each other in a circle");
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    // Bar marks are dropped without being counted, so nothing checks that a bar is full. The mark
    // needs spaces around it to be a token of its own.
    if (tok == "|") continue;
    if (tok[0] != '@') {
      out.push_back({tok, transpose});
      continue;
    }
    // The name ends at the first '+' or '-', so a pattern with one of these in its name cannot be
    // reached.
    std::size_t end = 1;
    while (end < tok.size() && tok[end] != '+' && tok[end] != '-') ++end;
    std::string name = tok.substr(1, end - 1);
    int shift = 0;
    if (end < tok.size()) {
      std::string_view num(tok.data() + end + 1, tok.size() - end - 1);
      auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), shift);
      if (ec != std::errc() || p != num.data() + num.size() || shift > 48)
        throw RecipeError(where + " \"" + tok + "\": bad transposition (e.g. @verse+5, @verse-12)");
      if (tok[end] == '-') shift = -shift;
    }
    auto it = patterns.find(name);
    if (it == patterns.end()) throw RecipeError(where + " \"" + tok + "\": no pattern \"" + name + "\"");
    // Shifts add up on the way down: "@verse+5" inside a pattern taken in by "-12" plays its notes
    // at -7. The error path grows by one name for each level.
    Tokens(it->second, patterns, where + " @" + name, transpose + shift, depth + 1, out);
  }
}

std::pair<std::string, double> SplitToken(const Token& t, const std::string& where) {
  auto colon = t.text.find(':');
  if (colon == std::string::npos) throw RecipeError(where + " \"" + t.text + "\": expected PITCH:BEATS");
  return {t.text.substr(0, colon), ParseBeats(std::string_view(t.text).substr(colon + 1), where + " \"" + t.text + "\"")};
}

// Number 69 is A4 at 440 Hz and each 12 steps double the frequency: 81 gives 880, 57 gives 220.
double MidiFrequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// "C4+E4+G4:2 r:1 E5:0.5 x:0.5 | ...": pitches joined by '+', then ':' and the length in
// beats. "r" is a rest, "x" a hit at the instrument's own frequency, '|' marks a bar.
std::vector<Note> ParseNotes(const std::string& text, const Patterns& patterns, const std::string& where,
                             double nyquist) {
  std::vector<Token> tokens;
  Tokens(text, patterns, where, 0, 0, tokens);
  std::vector<Note> notes;
  for (const Token& t : tokens) {
    std::string at = where + " \"" + t.text + "\"";
    auto [pitches, beats] = SplitToken(t, where);
    Note n;
    n.beats = beats;
    if (pitches == "r") {
      n.rest = true;
    } else if (pitches != "x") {
      std::size_t from = 0;
      // The `<=` lets the loop run once more after a trailing '+', so "C4+" ends in an empty note
      // name that NoteMidi refuses instead of being quietly accepted. An empty pitch, as in ":1",
      // is refused in the same way.
      while (from <= pitches.size()) {
        auto plus = pitches.find('+', from);
        std::string one = pitches.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        // The shift is added after the name is read, so a transposed note may leave the octaves
        // that names can spell. "A4" brought in by "+12" becomes 69 + 12 = 81, or 880 Hz.
        double f = MidiFrequency(NoteMidi(one) + t.transpose);
        if (f >= nyquist) throw RecipeError(at + ": " + one + " is above the sample rate's limit");
        n.freqs.push_back(f);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    notes.push_back(n);
  }
  if (notes.empty()) throw RecipeError(where + ": no notes");
  return notes;
}

// One step of an arpeggio: chord tones by their place (1 = root, 2 = the next tone up, ...;
// past the chord's last tone the count goes on an octave higher), or a rest.
using ArpStep = std::vector<int>;

// Returns steps without any lengths; ChordNotes supplies those. A step counts places in a chord,
// so only the token's text is read and a pattern's transposition has no effect here. A rest is an
// empty step.
std::vector<ArpStep> ParseArp(const std::string& text, const Patterns& patterns, const std::string& where) {
  std::vector<Token> tokens;
  Tokens(text, patterns, where, 0, 0, tokens);
  std::vector<ArpStep> steps;
  for (const Token& t : tokens) {
    const std::string& tok = t.text;
    ArpStep step;
    if (tok != "r") {
      std::size_t from = 0;
      while (from <= tok.size()) {
        auto plus = tok.find('+', from);
        std::string one = tok.substr(from, plus == std::string::npos ? std::string::npos : plus - from);
        int k = 0;
        auto [p, ec] = std::from_chars(one.data(), one.data() + one.size(), k);
        if (ec != std::errc() || p != one.data() + one.size() || k < 1 || k > 16)
          throw RecipeError(where + " \"" + tok + "\": expected chord tones 1..16 joined by '+', or r");
        step.push_back(k);
        if (plus == std::string::npos) break;
        from = plus + 1;
      }
    }
    steps.push_back(step);
  }
  if (steps.empty()) throw RecipeError(where + ": no steps");
  return steps;
}

// "C:4 Am:4 F:2 G7:2": each chord held (no arp) or broken into `step`-beat steps of the arp,
// which starts again on every chord; the last step of a chord is cut to fit.
std::vector<Note> ChordNotes(const std::string& text, const Patterns& patterns, const std::string& where, int octave,
                             const std::vector<ArpStep>* arp, double step, double nyquist) {
  std::vector<Token> tokens;
  Tokens(text, patterns, where, 0, 0, tokens);
  std::vector<Note> notes;
  for (const Token& t : tokens) {
    std::string at = where + " \"" + t.text + "\"";
    auto [symbol, beats] = SplitToken(t, where);
    if (symbol == "r") {
      notes.push_back(Note{{}, beats, true});
      continue;
    }
    std::vector<int> tones;
    try {
      // ChordTones knows the symbol but not where it stood, so its error is caught and thrown
      // again with the path in front.
      tones = ChordTones(symbol, octave);
    } catch (const RecipeError& e) {
      throw RecipeError(at + ": " + e.what());
    }
    auto freqOf = [&](int k) {  // k-th tone, 1-based, climbing through octaves
      // For C in octave 4 the tones are 60, 64 and 67. Tone 5 gives i = 4, so place 4 % 3 = 1 and
      // octave 4 / 3 = 1, which is 64 + 12 = 76.
      int i = k - 1, n = static_cast<int>(tones.size());
      double f = MidiFrequency(tones[static_cast<std::size_t>(i % n)] + 12 * (i / n) + t.transpose);
      if (f >= nyquist) throw RecipeError(at + ": a chord tone is above the sample rate's limit");
      return f;
    };
    if (!arp) {
      Note n{{}, beats, false};
      for (std::size_t k = 1; k <= tones.size(); ++k) n.freqs.push_back(freqOf(static_cast<int>(k)));
      notes.push_back(n);
      continue;
    }
    double done = 0;
    // Ten steps of 0.1 add up to slightly less than 1, so without the small margin a one-beat
    // chord would get an eleventh note of almost no length.
    for (std::size_t i = 0; done < beats - 1e-9; ++i) {
      const ArpStep& s = (*arp)[i % arp->size()];
      // A chord of 4 beats with a step of 1.5 gives notes of 1.5, 1.5 and 1. The steps wrap round
      // when the chord outlasts the arp, and an empty step becomes a rest.
      Note n{{}, std::min(step, beats - done), s.empty()};
      for (int k : s) n.freqs.push_back(freqOf(k));
      notes.push_back(n);
      done += step;
    }
  }
  if (notes.empty()) throw RecipeError(where + ": no chords");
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
  std::uint64_t z = fileSeed ^ h;
  return engine::SplitMix64(z);  // one step spreads the bits
}

// One track: an instrument through notes, or through chords (held or broken up by an arp).
// It sounds from `startBeat` for `spanBeats` (its section), or through the whole clip.
Track ParseTrack(const json& j, const std::string& at, const json& instruments, const Patterns& patterns,
                 double nyquist, double tempo, double startBeat, double spanBeats, bool inSection) {
  Reader t(j, at, {"instrument", "notes", "chords", "octave", "arp", "step", "gain", "loop", "about"});
  Track tr;
  const json& inst = t.Get("instrument");
  // A bare name is turned into an object with just a "base", so named and inline instruments take
  // the same path through Resolve.
  json voice = inst.is_string() ? json{{"base", inst}} : inst;
  tr.instrument = ParseVoice(voice, instruments, t.At("instrument"), false, nyquist);
  // The two tests are equal when both keys are present or both are missing, so this one line
  // refuses either case.
  if (t.Has("notes") == t.Has("chords")) t.Fail("give \"notes\" or \"chords\"");
  if (t.Has("notes")) {
    if (t.Has("octave") || t.Has("arp") || t.Has("step")) t.Fail("\"octave\", \"arp\" and \"step\" go with \"chords\"");
    tr.notes = ParseNotes(t.Str("notes"), patterns, t.At("notes"), nyquist);
  } else {
    if (t.Has("step") && !t.Has("arp")) t.Fail("\"step\" goes with \"arp\"");
    int octave = static_cast<int>(t.Num("octave", 4, 1, 7));
    std::optional<std::vector<ArpStep>> arp;
    if (t.Has("arp")) arp = ParseArp(t.Str("arp"), patterns, t.At("arp"));
    tr.notes = ChordNotes(t.Str("chords"), patterns, t.At("chords"), octave, arp ? &*arp : nullptr,
                          t.Num("step", 1.0, 0.0625, 16.0), nyquist);
  }
  tr.gain = t.Num("gain", 1.0, 0.0, 4.0);
  tr.loop = t.Bool("loop", false);
  tr.startBeat = startBeat;
  tr.spanBeats = spanBeats;
  // Only an "x" hit gives a sounding note without frequencies: a held chord has at least three
  // tones and an empty arp step is a rest.
  bool pitchless = std::any_of(tr.notes.begin(), tr.notes.end(), [](const Note& n) { return !n.rest && n.freqs.empty(); });
  if (pitchless && !tr.instrument.freq && tr.instrument.osc != Osc::Noise)
    t.Fail("\"x\" hits need an instrument with its own \"freq\"");
  // One pass of the sequence must fit its span, looped or not. The clip's span was worked out from
  // seconds back into beats, so the tolerance keeps rounding from refusing notes that fill it
  // exactly.
  if (SequenceBeats(tr.notes) * 60.0 / tempo > spanBeats * 60.0 / tempo + 1e-9)
    t.Fail(inSection ? "the notes run past the end of the section" : "the notes run past the end of the clip");
  return tr;
}

Clip ParseClip(const std::string& name, const json& j, const json& instruments, int defaultRate,
               std::uint64_t fileSeed) {
  Reader r(j, name,
           {"kind", "about", "duration", "beats", "tempo", "sample_rate", "peak_db", "rms_db", "layers", "tracks",
            "patterns", "sections", "form"});
  Clip c;
  c.name = name;
  std::string kind = r.Str("kind");
  if (kind == "music") c.kind = Kind::Music;
  else if (kind == "effect") c.kind = Kind::Effect;
  else r.Fail("kind must be \"music\" or \"effect\"");

  c.sampleRate = defaultRate;
  if (r.Has("sample_rate")) {
    c.sampleRate = static_cast<int>(r.Num("sample_rate", 22050, 44100));
    if (c.sampleRate != 22050 && c.sampleRate != 44100) r.Fail("sample_rate must be 22050 or 44100");
  }
  // The highest frequency the rate can carry: 11025 for 22050 Hz. All pitch checks of the clip use
  // this value, so the rate has to be settled before any voice or note is read.
  const double nyquist = c.sampleRate / 2.0;
  c.tempo = r.Num("tempo", 120.0, 20.0, 400.0);

  Patterns patterns;
  if (r.Has("patterns")) {
    const json& list = r.Get("patterns");
    if (!list.is_object()) r.Fail("\"patterns\" must be an object of name: text");
    for (const auto& [pname, text] : list.items()) {
      if (!text.is_string()) r.Fail("patterns." + pname + " must be a string");
      patterns.emplace(pname, text.get<std::string>());
    }
  }

  // A piece in sections: each section a length and tracks of its own; the form lists the
  // sections in playing order, a section as often as it comes back.
  struct Placed {
    std::string section;
    double startBeat;
  };
  std::vector<Placed> form;
  double formBeats = 0;
  if (r.Has("sections") || r.Has("form")) {
    if (c.kind != Kind::Music) r.Fail("\"sections\" and \"form\" are for music");
    if (!r.Has("sections") || !r.Has("form")) r.Fail("\"sections\" and \"form\" come together");
    if (r.Has("beats")) r.Fail("a piece in sections takes its length from its form, not \"beats\"");
    const json& sections = r.Get("sections");
    if (!sections.is_object() || sections.empty()) r.Fail("\"sections\" must be a non-empty object");
    const json& order = r.Get("form");
    if (!order.is_array() || order.empty()) r.Fail("\"form\" must be a non-empty list of section names");
    for (std::size_t i = 0; i < order.size(); ++i) {
      if (!order[i].is_string() || !sections.contains(order[i].get<std::string>()))
        r.Fail("form[" + std::to_string(i) + "]: no such section");
      std::string sec = order[i].get<std::string>();
      Reader s(sections[sec], r.At("sections." + sec), {"beats", "tracks", "about"});
      // The start is the sum of the sections before it. With A of 16 beats and B of 8, the form A
      // B A starts at 0, 16 and 24 and lasts 40 beats.
      form.push_back({sec, formBeats});
      formBeats += s.Num("beats", 1.0, 256.0);
    }
    for (const auto& [sec, body] : sections.items()) {
      bool used = std::any_of(form.begin(), form.end(), [&](const Placed& p) { return p.section == sec; });
      // Only sections in the form have had their keys and lengths checked above; refusing the
      // others means none goes through unchecked.
      if (!used) r.Fail("sections." + sec + " is not in the form");
    }
  }

  // The two kinds differ in how length and loudness are given, and each refuses the other's keys,
  // so a setting that would have no effect is an error.
  if (c.kind == Kind::Music) {
    if (r.Has("duration")) r.Fail("music is measured in \"beats\", not \"duration\"");
    if (r.Has("peak_db")) r.Fail("music is levelled by \"rms_db\", not \"peak_db\"");
    double beats = form.empty() ? r.Num("beats", 1.0, 1024.0) : formBeats;
    // Beats become seconds through the tempo: 32 beats at 120 per minute last 16 seconds.
    c.duration = beats * 60.0 / c.tempo;
    if (c.duration > kMaxMusicSeconds) r.Fail("music longer than 180 s");
    c.rmsDb = r.Num("rms_db", c.rmsDb, -40.0, -6.0);
  } else {
    if (r.Has("beats")) r.Fail("an effect is measured in \"duration\" seconds");
    if (r.Has("rms_db")) r.Fail("an effect is levelled by \"peak_db\"");
    c.duration = r.Num("duration", 0.01, kMaxEffectSeconds);
    c.peakDb = r.Num("peak_db", -6.0, -40.0, -0.5);
  }
  c.seed = ClipSeed(fileSeed, name);
  // An effect may have tracks as well, so its seconds are turned into beats: 1.5 seconds at tempo
  // 120 leave room for 3.
  const double clipBeats = c.duration * c.tempo / 60.0;

  if (r.Has("layers")) {
    const json& list = r.Get("layers");
    if (!list.is_array()) r.Fail("\"layers\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i) {
      Voice v = ParseVoice(list[i], instruments, r.At("layers[" + std::to_string(i) + "]"), true, nyquist);
      // Only the start is held to the clip. A layer may be longer than what remains of the clip
      // without an error here.
      if (v.start >= c.duration) r.Fail("layers[" + std::to_string(i) + "] starts after the clip ends");
      c.layers.push_back(std::move(v));
    }
  }
  if (r.Has("tracks")) {
    const json& list = r.Get("tracks");
    if (!list.is_array()) r.Fail("\"tracks\" must be a list");
    for (std::size_t i = 0; i < list.size(); ++i)
      c.tracks.push_back(ParseTrack(list[i], r.At("tracks[" + std::to_string(i) + "]"), instruments, patterns,
                                    nyquist, c.tempo, 0.0, clipBeats, false));
  }
  for (const Placed& p : form) {
    const json& sec = r.Get("sections")[p.section];
    // Read without a check because the form loop above has already required this number and tested
    // its range.
    double beats = sec["beats"].get<double>();
    if (!sec.contains("tracks") || !sec["tracks"].is_array() || sec["tracks"].empty())
      r.Fail("sections." + p.section + " has no tracks");
    const json& list = sec["tracks"];
    for (std::size_t i = 0; i < list.size(); ++i)
      c.tracks.push_back(ParseTrack(list[i], r.At("sections." + p.section + ".tracks[" + std::to_string(i) + "]"),
                                    instruments, patterns, nyquist, c.tempo, p.startBeat, beats, true));
  }
  if (c.layers.empty() && c.tracks.empty()) r.Fail("no layers and no tracks: the clip would be silent");
  return c;
}

}  // namespace

// Before the first point and after the last the curve holds its end values. Between [0, 100] and
// [1, 400] at 0.5, a logarithmic curve gives 100 * 4^0.5 = 200 and a linear one 250. There must be
// at least one point.
double Curve::At(double t) const {
  if (t <= points.front().first) return points.front().second;
  if (t >= points.back().first) return points.back().second;
  // Finds the first point later than `t`. The two returns above guarantee that it exists and has a
  // point before it, so `hi - 1` is valid. Where points share a time, the last of them becomes
  // `lo`.
  auto hi = std::upper_bound(points.begin(), points.end(), t, [](double x, const auto& p) { return x < p.first; });
  auto lo = hi - 1;
  double span = hi->first - lo->first;
  double x = span > 0 ? (t - lo->first) / span : 1.0;
  if (logarithmic) return lo->second * std::pow(hi->second / lo->second, x);
  return lo->second + (hi->second - lo->second) * x;
}

// Rounded to the nearest frame: half a second at 22050 Hz is 11025 frames.
std::size_t Clip::Frames() const { return static_cast<std::size_t>(std::llround(duration * sampleRate)); }

namespace {
// Semitones of a pitch class name at the front of `s` ("C", "F#", "Bb"); advances `i`.
int PitchClass(const std::string& s, std::size_t& i) {
  static constexpr int kSemis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  // A failure is -100 and leaves `i` alone. Real results run from -1 for "Cb" to 12 for "B#", so
  // callers test for less than -12 and not for a negative number.
  if (s.empty() || s[0] < 'A' || s[0] > 'G') return -100;
  int semi = kSemis[s[0] - 'A'];
  i = 1;
  if (i < s.size() && s[i] == '#') semi += 1, ++i;
  else if (i < s.size() && s[i] == 'b') semi -= 1, ++i;
  return semi;
}

int NoteMidi(const std::string& name) {
  auto bad = [&]() -> RecipeError { return RecipeError("bad note \"" + name + "\" (e.g. A4, C#5, Eb3)"); };
  std::size_t i = 0;
  int semi = PitchClass(name, i);
  // Exactly one character, an octave digit from 0 to 8, must remain after the pitch class. The
  // order of the tests matters: the length is checked before `name[i]` is read.
  if (semi < -12 || i + 1 != name.size() || name[i] < '0' || name[i] > '8') throw bad();
  // Octaves start at C: "C4" is 5 * 12 + 0 = 60, "A4" is 69, and "B3" is 59, one below "C4".
  return (name[i] - '0' + 1) * 12 + semi;
}
}  // namespace

double NoteFrequency(const std::string& name) { return MidiFrequency(NoteMidi(name)); }

// Gives the chord's tones in the numbering of NoteMidi, root first. "Am" in octave 4 is 69, 72 and
// 76.
std::vector<int> ChordTones(const std::string& symbol, int octave) {
  static const std::map<std::string, std::vector<int>, std::less<>> kQualities = {
      {"", {0, 4, 7}},        {"m", {0, 3, 7}},        {"7", {0, 4, 7, 10}},  {"maj7", {0, 4, 7, 11}},
      {"m7", {0, 3, 7, 10}},  {"6", {0, 4, 7, 9}},     {"m6", {0, 3, 7, 9}},  {"sus2", {0, 2, 7}},
      {"sus4", {0, 5, 7}},    {"dim", {0, 3, 6}},      {"add9", {0, 4, 7, 14}}};
  std::size_t i = 0;
  int root = PitchClass(symbol, i);
  // What follows the root must match a quality in full; an empty rest is the major chord. A 'b'
  // right after the letter has already been taken as a flat, so "Bb7" is root 10 with quality "7".
  auto q = root < -12 ? kQualities.end() : kQualities.find(std::string_view(symbol).substr(i));
  if (q == kQualities.end())
    throw RecipeError("bad chord \"" + symbol + "\" (a root such as C, F# or Bb, then nothing, m, 7, maj7, m7, 6, m6, sus2, sus4, dim or add9)");
  std::vector<int> tones;
  for (int step : q->second) tones.push_back((octave + 1) * 12 + root + step);
  return tones;
}

RecipeBook ParseRecipes(const json& doc) {
  Reader r(doc, "sounds", {"about", "sample_rate", "seed", "instruments", "clips"});
  // The rate for clips that name none of their own; the default is 22050.
  int rate = static_cast<int>(r.Num("sample_rate", 22050, 22050, 44100));
  if (rate != 22050 && rate != 44100) r.Fail("sample_rate must be 22050 or 44100");
  const json& seedJson = r.Get("seed");
  // Two tests because the JSON library stores whole numbers as signed or unsigned; a signed one is
  // accepted as long as it is not negative.
  if (!seedJson.is_number_unsigned() && !(seedJson.is_number_integer() && seedJson.get<std::int64_t>() >= 0)) r.Fail("\"seed\" must be a non-negative integer");
  auto seed = seedJson.get<std::uint64_t>();
  // Only the outer shape is checked here. An instrument is read when a voice names it, so a
  // mistake in one that nobody uses goes unreported.
  json instruments = r.Has("instruments") ? r.Get("instruments") : json::object();
  if (!instruments.is_object()) r.Fail("\"instruments\" must be an object");
  const json& clips = r.Get("clips");
  if (!clips.is_object() || clips.empty()) r.Fail("\"clips\" must be a non-empty object");

  RecipeBook book;
  for (const auto& [name, body] : clips.items()) {  // nlohmann::json keeps keys sorted
    // The name becomes a file name in Generate. These characters leave out dots and path
    // separators, and names that differ only by case cannot occur.
    bool ok = !name.empty() && std::all_of(name.begin(), name.end(), [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
    if (!ok) r.Fail("clip name \"" + name + "\" must be lower-case letters, digits and '_'");
    // The first bad clip ends the whole load with its error; no partial book is returned.
    book.clips.push_back(ParseClip(name, body, instruments, rate, seed));
  }
  return book;
}

// A file that cannot be opened or parsed is reported with its path. Errors in the recipes
// themselves start with "sounds" or the clip's name instead.
RecipeBook LoadRecipes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RecipeError(path + ": cannot open");
  json doc;
  try {
    doc = json::parse(in);
  } catch (const json::parse_error& e) {
    throw RecipeError(path + ": " + e.what());
  }
  return ParseRecipes(doc);
}

}  // namespace soundtool
