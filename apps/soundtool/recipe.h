#pragma once
// The sound recipes: what content/sounds.json says, read and checked.
//
// A clip is a set of voices. A voice is one oscillator (or a plucked string)
// with an envelope and optional pitch curve, FM, filter and formants. Voices
// come either as "layers" placed at fixed times or as "tracks": an instrument
// (a voice without times) played through a note sequence at the clip's tempo.
// docs/sounds.md describes the JSON form.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace soundtool {

// A recipe that cannot be used; the message names the place ("cat_tap.layers[1].env: ...").
class RecipeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Kind { Music, Effect };
enum class Osc { Sine, Triangle, Square, Saw, Noise, Pluck };
enum class FilterType { Lowpass, Highpass, Bandpass };

// A value over time: a constant, or breakpoints (seconds from the voice's start, value)
// joined linearly and held flat past both ends.
struct Curve {
  std::vector<std::pair<double, double>> points;  // sorted by time, at least one
  bool logarithmic = false;                       // join in the log domain (frequencies, ratios)

  static Curve Constant(double v, bool log = false) { return Curve{{{0.0, v}}, log}; }
  double At(double t) const;
};

struct Envelope {
  double attack = 0.005;  // seconds, linear rise
  double decay = 0.1;     // seconds to settle at the sustain level
  double sustain = 1.0;   // level held while the gate is open, 0..1
  double release = 0.05;  // seconds from gate-off to silence
};

struct Fm {
  double ratio = 1.0;  // modulator frequency / carrier frequency
  double index = 1.0;  // peak modulation index (radians)
  double decay = 0.0;  // time constant of the index's fall in seconds; 0 keeps it steady
};

struct Filter {
  FilterType type = FilterType::Lowpass;
  Curve freq = Curve::Constant(1000.0, true);
  double q = 0.707;
};

struct Formant {
  Curve freq = Curve::Constant(800.0, true);
  double q = 6.0;
  double gain = 1.0;
};

struct Pluck {
  double decay = 1.0;       // seconds for the string to fall by 60 dB
  double brightness = 0.7;  // 0..1, colour of the initial excitation
};

struct Voice {
  Osc osc = Osc::Sine;
  std::optional<Curve> freq;                   // Hz; tracks take it from the notes
  Curve pitch = Curve::Constant(1.0, true);    // ratio applied to freq
  double start = 0.0;                          // seconds (layers)
  double length = 0.1;                         // gate in seconds (layers)
  double legato = 0.9;                         // gate as a part of the note (instruments)
  double gain = 1.0;
  double duty = 0.5;                           // square only
  double detune = 0.0;                         // cents between two unison copies; 0 = one copy
  Envelope env;
  std::optional<Fm> fm;                        // sine only
  std::optional<std::pair<double, double>> vibrato;  // rate in Hz, depth in semitones
  std::optional<Filter> filter;
  std::vector<Formant> formants;               // parallel band-passes replacing the raw signal
  Pluck pluck;                                 // pluck only
};

// One event of a note sequence: the pitches sounding together (none for a rest) and its length.
struct Note {
  std::vector<double> freqs;  // Hz; a pitchless hit ("x") has the instrument's own freq
  double beats = 1.0;
  bool rest = false;
};

struct Track {
  Voice instrument;
  std::vector<Note> notes;
  double gain = 1.0;
  bool loop = false;       // repeat the sequence until its span is full
  double startBeat = 0.0;  // where the track begins: its section's place in the form
  double spanBeats = 0.0;  // how long it may sound: its section's length; 0 = to the end of the clip
};

struct Clip {
  std::string name;
  Kind kind = Kind::Effect;
  int sampleRate = 22050;
  double tempo = 120.0;   // beats per minute
  double duration = 0.0;  // seconds; for music, beats * 60 / tempo
  double peakDb = -6.0;   // effects: the rendered clip is scaled so that its peak sits here
  double rmsDb = -27.0;   // music: the rendered clip is scaled so that its RMS level sits here
  double maxPeakDb = -1.0;  // music: a mix whose peak would pass this at rmsDb is refused
  std::uint64_t seed = 0;  // noise seed for this clip, from the file's seed and the clip name
  std::vector<Voice> layers;
  std::vector<Track> tracks;

  std::size_t Frames() const;
};

struct RecipeBook {
  std::vector<Clip> clips;  // in name order
};

// Reads the recipes; throws RecipeError (or nlohmann::json::exception for bad JSON text).
RecipeBook ParseRecipes(const nlohmann::json& doc);
RecipeBook LoadRecipes(const std::string& path);

// Frequency of a note name such as "A4" (440 Hz), "C#5" or "Eb3"; throws RecipeError.
double NoteFrequency(const std::string& name);

// The tones of a chord symbol ("C", "Am", "G7", "Fmaj7", "Dm7", "Bbsus4") as semitones
// from C of octave 0 upward, root first, the root placed in `octave`; throws RecipeError.
std::vector<int> ChordTones(const std::string& symbol, int octave);

}  // namespace soundtool
