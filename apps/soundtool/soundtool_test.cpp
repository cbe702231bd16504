// The sound tool on the shipped recipes: every sound the game plays is written as a
// sound, level-checked WAV, and the output is byte-for-byte reproducible.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/CatsConfig.h"
#include "generate.h"
#include "recipe.h"
#include "synth.h"

namespace {

namespace fs = std::filesystem;
using CatsConfig::Sound;
using soundtool::Kind;

// Every name the game asks the audio manager for, with how it is played.
const std::map<std::string, Kind>& GameSounds() {
  // The map is built on the first call and handed out by reference afterwards. A new game sound
  // needs an entry here, because the shipped-recipes test compares the written file names with
  // these keys exactly. The kind picks the length and level rules that the sound is checked
  // against.
  static const std::map<std::string, Kind> sounds = {
      {Sound::LOBBY_THEME, Kind::Music},
      {Sound::COMICS_THEME, Kind::Music},
      {Sound::CORE_THEME_CITY_1, Kind::Music},
      {Sound::CORE_THEME_CITY_2, Kind::Music},
      {Sound::CORE_THEME_CITY_3, Kind::Music},
      {Sound::CORE_THEME_CITY_4, Kind::Music},
      {Sound::CORE_THEME_CITY_5, Kind::Music},
      {Sound::SHELTER_THEME, Kind::Music},
      {Sound::BOOSTER_TIMER, Kind::Effect},
      {Sound::BOOSTER_CUT_ROPE, Kind::Effect},
      {Sound::SHELTER_FLASH, Kind::Effect},
      {Sound::SHELTER_LEAFS, Kind::Effect},
      {Sound::SHELTER_BEFORE_FAMILY, Kind::Effect},
      {Sound::SHELTER_FAMILY, Kind::Effect},
      {Sound::SHELTER_PROGRESS_BAR, Kind::Effect},
      {Sound::SHELTER_CAT_READY, Kind::Effect},
      {Sound::SHELTER_CAT_ACTION, Kind::Effect},
      {Sound::SHELTER_SLOT_TAP, Kind::Effect},
      {Sound::SHELTER_NO_SPACE, Kind::Effect},
      {Sound::NOT_YET, Kind::Effect},
      {Sound::CORE_START_COUNTDOWN, Kind::Effect},
      {Sound::CORE_START_COUNTDOWN_FINAL, Kind::Effect},
      {Sound::VICTORY_CAT_SOUND, Kind::Effect},
      {Sound::COMICS_TAP, Kind::Effect},
      {Sound::CORE_VICTORY, Kind::Effect},
      {Sound::VICTORY_SCREEN, Kind::Effect},
      {Sound::CAT_TAP, Kind::Effect},
      {Sound::RESOURCE_GOT, Kind::Effect},
      {Sound::CITY_UNLOCKED, Kind::Effect},
      {Sound::ROUND_BUTTON, Kind::Effect},
      {Sound::PAPER_BUTTON, Kind::Effect},
      {Sound::STANDARD_BUTTON, Kind::Effect},
      {Sound::STARS_PULSE, Kind::Effect},
      {Sound::ADD_POINTS, Kind::Effect},
      {Sound::GIFT_BOOSTER, Kind::Effect},
      {Sound::CITY_SWIPE, Kind::Effect},
      {Sound::AFTER_REWARD, Kind::Effect},
      {Sound::CAT_DRAG_TO_IDLE, Kind::Effect},
  };
  return sounds;
}

// Binary mode keeps the bytes as they are on disk, which the WAV parser and the byte comparison
// rely on. A file that cannot be opened comes back as an empty string, not as an error, so callers
// have to notice that themselves.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A folder of our own under the system temp dir, removed afterwards.
struct TempDir {
  fs::path path;
  // The process id keeps parallel runs apart, while the tag separates folders within one process.
  // The constructor clears leftovers but does not create the folder; a test that puts files in
  // before generating has to create it first.
  explicit TempDir(const std::string& tag)
      : path(fs::temp_directory_path() / ("soundtool_" + tag + "_" + std::to_string(::getpid()))) {
    fs::remove_all(path);
  }
  // The error_code overload reports failure without throwing, since an exception leaving a
  // destructor would end the whole test program.
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Reads a WAV file the way a player would, independently of the tool's writer.
struct Wav {
  // Becomes true once a data chunk has been read in full; until then error holds the reason for
  // the refusal.
  bool ok = false;
  std::string error;
  std::uint32_t rate = 0;
  std::vector<std::int16_t> samples;
};

// Walks the chunks from offset 12 and returns at the first data chunk, so whatever follows that
// chunk is not parsed. Failures use a comma expression that sets the error and then returns w with
// ok still false.
Wav ParseWav(const std::string& d) {
  Wav w;
  // Little-endian read. Going through unsigned char stops bytes of 0x80 and above from being
  // sign-extended into the high half. Bytes 0x22 0x56 give 0x5622, which is 22050.
  auto u16 = [&](std::size_t o) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(d[o]) | static_cast<unsigned char>(d[o + 1]) << 8);
  };
  auto u32 = [&](std::size_t o) { return static_cast<std::uint32_t>(u16(o)) | static_cast<std::uint32_t>(u16(o + 2)) << 16; };
  // 44 bytes is the smallest complete layout: 12 for the RIFF header, 8 + 16 for fmt and 8 for the
  // data header. The size test comes first so that the fixed offsets below exist. compare returns
  // nonzero on a difference.
  if (d.size() < 44 || d.compare(0, 4, "RIFF") || d.compare(8, 4, "WAVE")) return w.error = "not RIFF/WAVE", w;
  // The RIFF size leaves out its own 8-byte prefix, so a file of 1044 bytes must state 1036.
  if (u32(4) != d.size() - 8) return w.error = "RIFF size does not match the file", w;
  bool fmt = false;
  // The condition guarantees that the 8-byte id and size can be read before they are looked at.
  for (std::size_t o = 12; o + 8 <= d.size();) {
    std::string id = d.substr(o, 4);
    std::uint32_t size = u32(o + 4);
    // Checked before the body is touched, so the reads below stay inside the string.
    if (o + 8 + size > d.size()) return w.error = "chunk " + id + " runs past the end", w;
    if (id == "fmt ") {
      // Offsets count from the chunk's start: +8 format tag (1 is PCM), +10 channels, +20 bytes
      // per frame, +22 bits per sample. The size test stands first so that a short chunk is
      // refused before its fields are read.
      if (size < 16 || u16(o + 8) != 1 || u16(o + 10) != 1 || u16(o + 22) != 16 || u16(o + 20) != 2)
        return w.error = "not 16-bit PCM mono", w;
      w.rate = u32(o + 12);
      // Mono 16-bit audio takes two bytes per frame, so 22050 Hz must state 44100 bytes per
      // second.
      if (u32(o + 16) != w.rate * 2) return w.error = "byte rate does not match", w;
      fmt = true;
    } else if (id == "data") {
      if (!fmt) return w.error = "data before fmt", w;
      if (size % 2) return w.error = "odd data size", w;
      // The size is even here, so both bytes of the last sample exist. The cast restores the sign:
      // 0xFFFF becomes -1.
      for (std::size_t i = 0; i < size; i += 2) w.samples.push_back(static_cast<std::int16_t>(u16(o + 8 + i)));
      w.ok = true;
      return w;
    }
    // RIFF pads odd chunks to an even length without counting the pad byte in the size: a chunk of
    // 5 bytes moves the offset by 8 + 5 + 1 = 14.
    o += 8 + size + (size & 1);
  }
  return w.error = "no data chunk", w;
}

// Amplitude ratio to decibels: 0.5 gives about -6.02. The floor keeps silence finite at -240 dB
// instead of minus infinity.
double Db(double v) { return 20.0 * std::log10(std::max(v, 1e-12)); }

// The pieces a player hears for minutes at a time: each city's rounds, the lobby and the shelter.
const std::set<std::string>& LongThemes() {
  // A subset of the music in GameSounds. A music clip left out of this set, as COMICS_THEME is,
  // falls under the 8 to 16 second rule instead.
  static const std::set<std::string> themes = {Sound::CORE_THEME_CITY_1, Sound::CORE_THEME_CITY_2,
                                               Sound::CORE_THEME_CITY_3, Sound::CORE_THEME_CITY_4,
                                               Sound::CORE_THEME_CITY_5, Sound::LOBBY_THEME,
                                               Sound::SHELTER_THEME};
  return themes;
}

// A clip's length as its recipe states it, read straight from the JSON: beats (or the
// sum of the sections its form plays) at its tempo, or an effect's duration.
double RecipeSeconds(const nlohmann::json& r) {
  if (r["kind"] == "effect") return r["duration"].get<double>();
  double beats = 0;
  // A section counts once for each appearance in the form: with s of 2 beats and t of 1, the form
  // s, t, s adds up to 5 beats.
  if (r.contains("form"))
    for (const auto& name : r["form"]) beats += r["sections"][name.get<std::string>()]["beats"].get<double>();
  else
    beats = r["beats"].get<double>();
  // The fallback equals the default of Clip::tempo, and the two must stay in step. 32 beats at 120
  // BPM last 16 seconds.
  return beats * 60.0 / r.value("tempo", 120.0);
}

// Samples are scaled so that 32768 is full scale; a constant 16384 gives about -6.02 dB. x must
// not be empty, because the mean divides by its size.
double RmsDb(const std::vector<std::int16_t>& x) {
  double sum = 0;
  for (std::int16_t s : x) sum += (s / 32768.0) * (s / 32768.0);
  return Db(std::sqrt(sum / static_cast<double>(x.size())));
}

// Renders the first clip in name order, so the document should hold a single one; at() throws if
// it holds none.
std::vector<std::int16_t> RenderDoc(const nlohmann::json& doc) {
  return soundtool::Render(soundtool::ParseRecipes(doc).clips.at(0)).samples;
}

TEST(SoundTool, EveryGameSoundIsALevelledWavOfItsLength) {
  TempDir dir("shipped");
  fs::create_directories(dir.path);
  // Plants a stale WAV that Generate has to remove; the comparison of file names below fails if it
  // survives.
  std::ofstream(dir.path / "core_theme.wav") << "a clip the recipes no longer name";
  soundtool::Generate(KP_SOUND_RECIPES, dir.path);
  nlohmann::json recipes = nlohmann::json::parse(ReadFile(KP_SOUND_RECIPES));

  std::set<std::string> written;
  for (const auto& e : fs::directory_iterator(dir.path)) written.insert(e.path().filename().string());
  std::set<std::string> expected;
  for (const auto& [name, kind] : GameSounds()) expected.insert(name + ".wav");
  EXPECT_EQ(written, expected) << "exactly one file per sound of the game, nothing stale";

  for (const auto& [name, kind] : GameSounds()) {
    SCOPED_TRACE(name);
    // Fatal on purpose: indexing a missing key on this non-const document would quietly insert a
    // null entry, and the checks below would then read from it.
    ASSERT_TRUE(recipes["clips"].contains(name));
    const nlohmann::json& r = recipes["clips"][name];
    EXPECT_EQ(r["kind"], kind == Kind::Music ? "music" : "effect");

    Wav w = ParseWav(ReadFile(dir.path / (name + ".wav")));
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_TRUE(w.rate == 22050 || w.rate == 44100) << w.rate;
    double seconds = RecipeSeconds(r);
    // Lengths round to the nearest frame, halves upward: 0.25 s at 22050 Hz is 5512.5, so 5513
    // samples are expected.
    EXPECT_EQ(w.samples.size(), static_cast<std::size_t>(std::llround(seconds * w.rate)));
    if (kind == Kind::Effect) {
      EXPECT_GE(seconds, 0.05);
      EXPECT_LE(seconds, 1.5);
    } else if (LongThemes().count(name)) {
      EXPECT_GE(w.samples.size(), 90u * w.rate) << "a theme of at least 90 s";
      EXPECT_LE(seconds, 120.0) << "every second is download size";
      EXPECT_TRUE(r.contains("form")) << "a theme of that length is built of sections";
    } else {
      EXPECT_GE(seconds, 8.0);
      EXPECT_LE(seconds, 16.0);
    }

    double peak = 0;
    for (std::int16_t s : w.samples) peak = std::max(peak, std::abs(s / 32768.0));
    if (kind == Kind::Effect) {
      // The tolerance lets the peak lie between about 0.473 and 0.531 of full scale.
      EXPECT_NEAR(Db(peak), -6.0, 0.5) << "peak level";
      EXPECT_GT(RmsDb(w.samples), -40.0) << "RMS: nearly silent";
    } else {  // music is levelled by loudness, with headroom left at the peaks
      EXPECT_NEAR(RmsDb(w.samples), -27.0, 0.05) << "RMS level";
      EXPECT_LE(Db(peak), -1.0) << "peak level";
    }

    if (kind == Kind::Music) {  // the loop point must not click
      const auto& x = w.samples;
      const std::size_t n = x.size();
      // When the clip loops, its first sample follows its last, so this difference is the step
      // heard at the loop point. The samples promote to int, so the subtraction cannot overflow.
      const int seam = std::abs(x.front() - x.back());
      // local becomes the largest of the three steps at either end of the clip, inside the largest
      // step anywhere in it. The seam must pass both limits, since one loud jump in the middle
      // would make the second limit loose.
      int local = 0, inside = 0;
      for (std::size_t i = 1; i < 4; ++i)
        local = std::max({local, std::abs(x[i] - x[i - 1]), std::abs(x[n - i] - x[n - i - 1])});
      for (std::size_t i = 1; i < n; ++i) inside = std::max(inside, std::abs(x[i] - x[i - 1]));
      EXPECT_LE(seam, inside) << "the step across the seam is larger than any step inside the clip";
      // The fixed 4 leaves room for rounding where the ends are nearly flat. With a local step of
      // 10 the seam may reach 24; with 0 it may reach 4.
      EXPECT_LE(seam, 2 * local + 4) << "first " << x.front() << ", last " << x.back();
    }
  }
}

// Loudness matched: the themes that take turns on the screens sit within 0.1 dB RMS of each
// other, so no screen change jumps in level.
TEST(SoundTool, ThemesAreEquallyLoud) {
  TempDir dir("loudness");
  soundtool::Generate(KP_SOUND_RECIPES, dir.path);
  // Both starting values lie outside what RmsDb can return for real samples, or on its edge (-240
  // to 0 dB), so the first theme replaces them.
  double lo = 0, hi = -300;
  for (const std::string& name : LongThemes()) {
    Wav w = ParseWav(ReadFile(dir.path / (name + ".wav")));
    ASSERT_TRUE(w.ok) << name << ": " << w.error;
    double rms = RmsDb(w.samples);
    lo = std::min(lo, rms);
    hi = std::max(hi, rms);
  }
  EXPECT_LE(hi - lo, 0.1) << "quietest " << lo << " dBFS, loudest " << hi << " dBFS";
}

// The sequencing forms are shorthands: each must sound exactly like the notes written out.
TEST(SoundTool, PatternsChordsAndSectionsSoundAsWrittenOut) {
  // A music clip "x" at 120 BPM played by a plain triangle "keys", from the JSON of its other keys.
  auto music = [](const char* body) {
    // Both forms of a case get the same clip name, seed, tempo and instrument, so a difference in
    // the audio can come only from how the notes were given.
    nlohmann::json clip = nlohmann::json::parse(body);
    clip["kind"] = "music";
    clip["tempo"] = 120;
    nlohmann::json doc = nlohmann::json::parse(
        R"({"seed": 3, "instruments": {"keys": {"osc": "triangle", "env": {"a": 0.01, "d": 0.1, "s": 0.5, "r": 0.1}}}})");
    doc["clips"]["x"] = clip;
    return doc;
  };
  struct Case {
    const char* what;
    const char* shorthand;
    const char* written;
  };
  // In the arp case, chord tone 4 of the triad C is the root an octave up, so "4+2" gives C5+E4's
  // pitches, with the number wrapping past the third tone. F lasts 2 beats, so the restarted
  // three-step figure loses its rest. In the first case, +7 semitones turns C4 E4 into G4 B4.
  const Case cases[] = {
      {"a pattern naming a pattern, transposed",
       R"({"beats": 4, "patterns": {"p": "C4:1 E4:1", "q": "@p @p+7"}, "tracks": [{"instrument": "keys", "notes": "@q"}]})",
       R"({"beats": 4, "tracks": [{"instrument": "keys", "notes": "C4:1 E4:1 G4:1 B4:1"}]})"},
      {"an octave down",
       R"({"beats": 2, "patterns": {"p": "C5+E5:2"}, "tracks": [{"instrument": "keys", "notes": "@p-12"}]})",
       R"({"beats": 2, "tracks": [{"instrument": "keys", "notes": "C4+E4:2"}]})"},
      {"held chords",
       R"({"beats": 4, "tracks": [{"instrument": "keys", "chords": "Am:2 G7:2", "octave": 3}]})",
       R"({"beats": 4, "tracks": [{"instrument": "keys", "notes": "A3+C4+E4:2 G3+B3+D4+F4:2"}]})"},
      {"an arp restarting on each chord, its last step cut to fit",
       R"({"beats": 5, "tracks": [{"instrument": "keys", "chords": "C:3 F:2", "arp": "1 4+2 r", "step": 1}]})",
       R"({"beats": 5, "tracks": [{"instrument": "keys", "notes": "C4:1 C5+E4:1 r:1 F4:1 F5+A4:1"}]})"},
      {"sections in a form, one coming back",
       R"({"sections": {"s": {"beats": 2, "tracks": [{"instrument": "keys", "notes": "C4:1 D4:1"}]},
                        "t": {"beats": 1, "tracks": [{"instrument": "keys", "notes": "E4:1"}]}},
           "form": ["s", "t", "s"]})",
       R"({"beats": 5, "tracks": [{"instrument": "keys", "notes": "C4:1 D4:1 E4:1 C4:1 D4:1"}]})"},
      {"a loop fills its section only",
       R"({"sections": {"s": {"beats": 2, "tracks": [{"instrument": "keys", "notes": "A4:0.5", "loop": true}]},
                        "t": {"beats": 2, "tracks": [{"instrument": "keys", "notes": "r:2"}]}},
           "form": ["s", "t"]})",
       R"({"beats": 4, "tracks": [{"instrument": "keys", "notes": "A4:0.5 A4:0.5 A4:0.5 A4:0.5 r:2"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The comparison is exact, sample for sample, with no tolerance. Sizes are checked first so
    // that a length error is reported as such.
    std::vector<std::int16_t> a = RenderDoc(music(c.shorthand)), b = RenderDoc(music(c.written));
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b);
  }
}

TEST(SoundTool, GeneratingTwiceGivesTheSameBytes) {
  // The tags must differ: both folders carry the same process id, and with one tag the second
  // constructor would clear the first folder's path.
  TempDir a("twice_a"), b("twice_b");
  soundtool::Generate(KP_SOUND_RECIPES, a.path);
  soundtool::Generate(KP_SOUND_RECIPES, b.path);
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(a.path)) {
    SCOPED_TRACE(e.path().filename().string());
    ++files;
    std::string first = ReadFile(e.path());
    // ReadFile returns an empty string for a missing file, so without this check an empty file
    // here would match one absent from the second run.
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == ReadFile(b.path / e.path().filename()));
  }
  EXPECT_EQ(files, GameSounds().size());
}

// Strings and tones must be in tune, high notes included, where a whole-sample delay
// line alone would be far off.
TEST(SoundTool, VoicesPlayInTune) {
  struct Case {
    const char* osc;
    const char* note;
    double hz;
  };
  for (const Case& c : {Case{"pluck", "A4", 440.0}, Case{"pluck", "C6", 1046.502}, Case{"sine", "C6", 1046.502},
                        Case{"pluck", "G2", 97.999}}) {
    SCOPED_TRACE(std::string(c.osc) + " " + c.note);
    nlohmann::json doc = {{"seed", 1},
                          {"clips",
                           {{"probe",
                             {{"kind", "effect"},
                              {"duration", 0.5},
                              {"layers", {{{"osc", c.osc}, {"note", c.note}, {"length", 0.5}}}}}}}}};
    soundtool::Pcm pcm = soundtool::Render(soundtool::ParseRecipes(doc).clips.at(0));
    // Autocorrelation over the middle of the clip, peak refined by a parabola.
    const std::vector<std::int16_t>& x = pcm.samples;
    // The expected period in samples, with its fraction: at 22050 Hz, A4 takes about 50.11 samples
    // and C6 about 21.07.
    const double period = pcm.sampleRate / c.hz;
    // The window runs from 20% to 70% of the clip. That skips the attack and leaves samples after
    // the window for x[i + lag]; a longer window or a lower note must still fit.
    const std::size_t from = x.size() / 5, n = x.size() / 2;
    // Large when the signal resembles itself shifted by lag samples, as it does at one period.
    // Summing in double avoids integer overflow over thousands of products.
    auto corr = [&](std::size_t lag) {
      double s = 0;
      for (std::size_t i = from; i < from + n; ++i) s += static_cast<double>(x[i]) * x[i + lag];
      return s;
    };
    // Searching within 20% of the expected period keeps out its multiples, which correlate nearly
    // as well. For A4 at 22050 Hz the lags run from 40 to 61.
    auto lo = static_cast<std::size_t>(period * 0.8), hi = static_cast<std::size_t>(period * 1.2) + 1;
    std::size_t best = lo;
    for (std::size_t lag = lo; lag <= hi; ++lag)
      if (corr(lag) > corr(best)) best = lag;
    double l = corr(best - 1), m = corr(best), r = corr(best + 1);
    // The vertex of the parabola through the three points gives a fractional lag. With l = 0.9, m
    // = 1 and r = 0.96 the offset is 0.5 * -0.06 / -0.14, about 0.21 samples toward the higher
    // neighbour.
    double lag = static_cast<double>(best) + 0.5 * (l - r) / (l - 2 * m + r);
    // The ratio may be off by 0.4%, about 7 cents; for A4 that is roughly 438.2 to 441.8 Hz.
    EXPECT_NEAR(pcm.sampleRate / lag / c.hz, 1.0, 0.004) << "measured " << pcm.sampleRate / lag << " Hz";
  }
}

TEST(SoundTool, BrokenRecipesAreRefusedNamingThePlace) {
  struct Case {
    const char* clip;  // JSON of one clip named "x"
    // Matched as a part of the error text, so a case may give the place, the reason or both.
    const char* message;
  };
  // The last case is refused for its level: a hit of at most 5 ms in a 2 s clip has an RMS about
  // 26 dB below its peak, so raising the RMS to -6 dB would push the peak some 20 dB above full
  // scale.
  const Case cases[] = {
      {R"({"kind":"effect","duration":0.2,"layers":[{"osc":"sine","freq":440,"length":0.1,"env":{"atack":0.1}}]})",
       "x.layers[0].env: unknown key \"atack\""},
      {R"({"kind":"effect","duration":0.2,"layers":[{"osc":"fuzz","freq":440,"length":0.1}]})", "unknown osc \"fuzz\""},
      {R"({"kind":"music","tempo":120,"beats":4,"tracks":[{"instrument":{"osc":"sine"},"notes":"C4:2 D4:3"}]})",
       "x.tracks[0]: the notes run past the end"},
      {R"({"kind":"music","tempo":120,"beats":4,"tracks":[{"instrument":{"osc":"sine"},"notes":"H4:1"}]})",
       "bad note \"H4\""},
      {R"({"kind":"effect","duration":0.2,"layers":[{"base":"nothing","length":0.1}]})", "no instrument \"nothing\""},
      {R"({"kind":"effect","duration":0.2,"layers":[{"osc":"sine","freq":440,"length":0.1,"gain":0}]})",
       "x: the recipe renders silence"},
      {R"({"kind":"music","beats":4,"tracks":[{"instrument":{"osc":"sine"},"notes":"@verse"}]})",
       "x.tracks[0].notes \"@verse\": no pattern \"verse\""},
      {R"({"kind":"music","beats":4,"patterns":{"a":"@b","b":"@a"},"tracks":[{"instrument":{"osc":"sine"},"notes":"@a"}]})",
       "patterns name each other in a circle"},
      {R"({"kind":"music","beats":4,"tracks":[{"instrument":{"osc":"sine"},"chords":"Hm:4"}]})", "bad chord \"Hm\""},
      {R"({"kind":"music","beats":4,"tracks":[{"instrument":{"osc":"sine"},"chords":"C:4","arp":"1 0"}]})",
       "expected chord tones 1..16"},
      {R"({"kind":"music","sections":{"s":{"beats":2,"tracks":[{"instrument":{"osc":"sine"},"notes":"C4:3"}]}},"form":["s"]})",
       "x.sections.s.tracks[0]: the notes run past the end of the section"},
      {R"({"kind":"music","sections":{"s":{"beats":2,"tracks":[{"instrument":{"osc":"sine"},"notes":"C4:1"}]},"t":{"beats":1,"tracks":[]}},"form":["s"]})",
       "x: sections.t is not in the form"},
      {R"({"kind":"music","sections":{"s":{"beats":2,"tracks":[{"instrument":{"osc":"sine"},"notes":"C4:1"}]}},"form":["s","u"]})",
       "x: form[1]: no such section"},
      {R"({"kind":"music","beats":4,"rms_db":-6,"tracks":[{"instrument":{"osc":"square","env":{"a":0,"d":0,"s":1,"r":0}},"notes":"C4:0.01 r:3.99"}]})",
       "its peak would be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clip);
    nlohmann::json doc = {{"seed", 7}, {"clips", {{"x", nlohmann::json::parse(c.clip)}}}};
    try {
      // Rendering sits inside the try as well, so a refusal from either step counts.
      for (const auto& clip : soundtool::ParseRecipes(doc).clips) soundtool::Render(clip);
      // Reached when nothing was thrown. The failure is not fatal, so the remaining cases still
      // run.
      ADD_FAILURE() << "accepted";
    } catch (const soundtool::RecipeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

}  // namespace
