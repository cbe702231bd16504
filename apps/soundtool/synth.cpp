/*
 * Builds a clip's sound as one mono buffer of doubles and turns it into 16-bit samples. Layers go
 * into the mix as they are, while tracks are first unrolled into one voice per note pitch. A voice
 * passes through oscillator, formants, filter and envelope in that order before it is added at its
 * start. Noise streams come from the clip seed plus a running voice count, so the order in which
 * voices are added is part of the result. Levels are set once, on the finished mix.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "engine/core/splitmix.h"

namespace soundtool {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A noise stream of its own per voice, the same everywhere.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : r_{seed} {}
  // Uniform in [-1, 1).
  double Bipolar() { return 2.0 * r_.Uniform() - 1.0; }

 private:
  engine::SplitMixRandom r_;
};

// Falls from 1 at x = 0 to exactly 0 at x = 1 with an exponential shape.
double Fall(double x) {
  constexpr double k = 4.6;  // about -40 dB before the straight part closes the gap
  // At x = 1 both terms equal exp(-4.6), about 0.01, and cancel; at x = 0 the second vanishes.
  // Halfway the result is 0.100 - 0.005, about 0.095.
  return std::exp(-k * x) - x * std::exp(-k);
}

// The release starts from the level reached at the gate, not from sustain, so a note cut short in
// its attack does not jump. With attack 0.1 and gate 0.05 the release falls from 0.5.
double EnvelopeAt(const Envelope& e, double gate, double t) {
  auto held = [&](double u) {
    if (u < e.attack) return u / e.attack;
    double d = u - e.attack;
    if (e.decay > 0 && d < e.decay) return e.sustain + (1.0 - e.sustain) * Fall(d / e.decay);
    return e.sustain;
  };
  if (t < gate) return held(t);
  double r = t - gate;
  if (e.release <= 0 || r >= e.release) return 0.0;
  return held(gate) * Fall(r / e.release);
}

// Band-limited step correction for the square and saw oscillators.
double PolyBlep(double t, double dt) {
  // Here t is a phase in [0, 1) and dt the phase step per sample. The result is nonzero only
  // within one step of the wrap: -1 at t = 0, -0.25 at half a step, 0 from one step on. Callers
  // add it for a rising edge and subtract it for a falling one.
  if (t < dt) {
    double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// Zero-delay-feedback state-variable filter (trapezoidal integration): stable under
// fast cutoff sweeps. The band-pass output is scaled to unity gain at its centre.
class Svf {
 public:
  Svf(FilterType type, double q) : type_(type), k_(1.0 / q) {}
  double Process(double x, double cutoff, double rate) {
    if (cutoff != cutoff_) {  // most filters hold their cutoff: the coefficients are worked out again only when it moves
      cutoff_ = cutoff;
      // The cap at 0.49 of the rate keeps the argument below pi/2, where the tangent has its pole.
      double g = std::tan(std::numbers::pi * std::min(cutoff, rate * 0.49) / rate);
      a1_ = 1.0 / (1.0 + g * (g + k_));
      a2_ = g * a1_;
      a3_ = g * a2_;
    }
    const double a1 = a1_, a2 = a2_, a3 = a3_;
    double v3 = x - ic2_;
    double v1 = a1 * ic1_ + a2 * v3;
    double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // Both outputs above are worked out from the old states, so the states may move on only now.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (type_) {
      case FilterType::Lowpass: return v2;
      case FilterType::Highpass: return x - k_ * v1 - v2;
      case FilterType::Bandpass: return k_ * v1;
    }
    return v2;
  }

 private:
  FilterType type_;
  double k_;
  double ic1_ = 0, ic2_ = 0;
  double cutoff_ = -1, a1_ = 0, a2_ = 0, a3_ = 0;
};

// Karplus-Strong string: a noise burst circulating in a tuned, slightly lossy delay line.
// A first-order all-pass supplies the fractional part of the delay so high notes stay in tune.
std::vector<double> RenderPluck(const Voice& v, double freq, std::size_t frames, double rate, Rng& rng) {
  double delay = rate / freq;  // whole loop in samples
  // The averaging below delays by half a sample. At 22050 Hz and 440 Hz the loop is 50.11 samples:
  // 49 in the line, 0.5 from the average and 0.61 from the all-pass.
  auto whole = static_cast<std::size_t>(std::floor(delay - 0.5 - 0.1));
  whole = std::max<std::size_t>(whole, 2);
  double frac = delay - 0.5 - static_cast<double>(whole);  // left for the all-pass, about 0.1..1.1
  double c = (1.0 - frac) / (1.0 + frac);
  // The loop runs freq times a second, so after pluck.decay seconds the gains multiply to 0.001,
  // or -60 dB. For 440 Hz and 1 s rho is about 0.984; the cap keeps it below 1 for very long
  // decays.
  double rho = std::min(std::pow(10.0, -3.0 / (freq * v.pluck.decay)), 0.99999);

  std::vector<double> line(whole);
  double smooth = 0.1 + 0.9 * v.pluck.brightness, y = 0, mean = 0;
  for (double& s : line) {
    y += smooth * (rng.Bipolar() - y);
    s = y;
    mean += y;
  }
  // A constant offset would pass the averaging undamped and fade only by rho, so it is taken out
  // of the burst first.
  mean /= static_cast<double>(whole);
  double peak = 0;
  for (double& s : line) peak = std::max(peak, std::abs(s -= mean));
  for (double& s : line) s /= std::max(peak, 1e-9);  // as loud as the other oscillators at the same gain

  std::vector<double> out(frames);
  std::size_t pos = 0;
  double prev = 0, apx = 0, apy = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    double cur = line[pos];
    double avg = 0.5 * (cur + prev);
    double ap = c * avg + apx - c * apy;
    apx = avg;
    apy = ap;
    line[pos] = rho * ap;
    pos = (pos + 1 == whole) ? 0 : pos + 1;
    prev = cur;
    out[i] = cur;
  }
  return out;
}

// One oscillator copy; `cents` detunes it from the voice's pitch.
std::vector<double> RenderOsc(const Voice& v, double cents, std::size_t frames, double rate, Rng& rng) {
  std::vector<double> out(frames);
  double detune = std::pow(2.0, cents / 1200.0);
  if (v.osc == Osc::Noise) {
    // The second copy of a detuned voice draws on from the same stream, so the two copies differ
    // although noise has no pitch.
    for (double& s : out) s = rng.Bipolar();
    return out;
  }
  // The delay line has a fixed length, so a pluck takes its pitch at time 0 and follows no later
  // sweep or vibrato.
  if (v.osc == Osc::Pluck) return RenderPluck(v, v.freq->At(0) * v.pitch.At(0) * detune, frames, rate, rng);

  double phase = 0, modPhase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    double t = static_cast<double>(i) / rate;
    double f = v.freq->At(t) * v.pitch.At(t) * detune;
    // The first value is the vibrato speed in Hz, the second its depth in semitones.
    if (v.vibrato) f *= std::pow(2.0, v.vibrato->second * std::sin(kTwoPi * v.vibrato->first * t) / 12.0);
    f = std::clamp(f, 1.0, rate * 0.45);
    double dt = f / rate;
    double s = 0;
    switch (v.osc) {
      case Osc::Sine:
        if (v.fm) {
          double index = v.fm->decay > 0 ? v.fm->index * std::exp(-t / v.fm->decay) : v.fm->index;
          s = std::sin(kTwoPi * phase + index * std::sin(kTwoPi * modPhase));
          modPhase += dt * v.fm->ratio;
          modPhase -= std::floor(modPhase);
        } else {
          s = std::sin(kTwoPi * phase);
        }
        break;
      case Osc::Triangle: {
        // The quarter turn makes the wave start at zero and rise: phase 0 gives 0, phase 0.25
        // gives 1.
        double p = phase + 0.25;
        p -= std::floor(p);
        s = 1.0 - 4.0 * std::abs(p - 0.5);
        break;
      }
      case Osc::Square: {
        s = phase < v.duty ? 1.0 : -1.0;
        s += PolyBlep(phase, dt);
        // Phase measured from the falling edge at duty, wrapped into [0, 1) as PolyBlep expects.
        double fall = phase + 1.0 - v.duty;
        s -= PolyBlep(fall - std::floor(fall), dt);
        // The mean is 2 * duty - 1: with duty 0.25 it is -0.5, and the levels become 1.5 and -0.5.
        s -= 2.0 * v.duty - 1.0;  // a narrow pulse is not centred on zero
        break;
      }
      case Osc::Saw: s = 2.0 * phase - 1.0 - PolyBlep(phase, dt); break;
      case Osc::Noise:
      case Osc::Pluck: break;
    }
    out[i] = s;
    phase += dt;
    phase -= std::floor(phase);
  }
  return out;
}

// The voice from its start to the end of its release.
std::vector<double> RenderVoice(const Voice& v, double rate, Rng& rng) {
  double seconds = v.length + v.env.release;
  // The extra frame puts the last sample at or past the end of the release, where the envelope is
  // 0.
  auto frames = static_cast<std::size_t>(std::ceil(seconds * rate)) + 1;

  // The detune is the whole spread in cents: 10 gives copies at -5 and +5, averaged so the level
  // does not double.
  std::vector<double> sig = RenderOsc(v, v.detune > 0 ? -v.detune / 2 : 0.0, frames, rate, rng);
  if (v.detune > 0) {
    std::vector<double> other = RenderOsc(v, v.detune / 2, frames, rate, rng);
    for (std::size_t i = 0; i < frames; ++i) sig[i] = 0.5 * (sig[i] + other[i]);
  }

  if (!v.formants.empty()) {
    // The formants run side by side, each on the untouched oscillator signal, and their sum
    // replaces it.
    std::vector<double> sum(frames, 0.0);
    for (const Formant& f : v.formants) {
      Svf bp(FilterType::Bandpass, f.q);
      for (std::size_t i = 0; i < frames; ++i)
        sum[i] += f.gain * bp.Process(sig[i], f.freq.At(static_cast<double>(i) / rate), rate);
    }
    sig.swap(sum);
  }
  if (v.filter) {
    Svf flt(v.filter->type, v.filter->q);
    for (std::size_t i = 0; i < frames; ++i)
      sig[i] = flt.Process(sig[i], v.filter->freq.At(static_cast<double>(i) / rate), rate);
  }
  for (std::size_t i = 0; i < frames; ++i) sig[i] *= v.gain * EnvelopeAt(v.env, v.length, static_cast<double>(i) / rate);
  return sig;
}

// Sums voices into a buffer of the clip's fixed length. Music wraps around its end; other kinds
// are cut off there.
class Mixer {
 public:
  explicit Mixer(const Clip& clip)
      : buf_(clip.Frames(), 0.0), rate_(clip.sampleRate), ring_(clip.kind == Kind::Music), seed_(clip.seed) {}

  void Add(const Voice& v, double gain) {
    Rng rng(seed_ + 0x632BE59BD9B4E019ull * ++count_);  // a fresh noise stream per voice
    std::vector<double> sig = RenderVoice(v, rate_, rng);
    auto at = static_cast<std::size_t>(std::llround(v.start * rate_));
    const std::size_t n = buf_.size();
    for (std::size_t i = 0; i < sig.size(); ++i) {
      std::size_t k = at + i;
      if (k >= n) {
        if (!ring_) break;
        // With 100 frames, a voice starting at 95 puts its sample 12 at 107, which lands on 7.
        // Tails longer than the clip go round more than once.
        k %= n;
      }
      buf_[k] += gain * sig[i];
    }
  }

  std::vector<double>& Samples() { return buf_; }

 private:
  std::vector<double> buf_;
  double rate_;
  bool ring_;
  std::uint64_t seed_;
  std::uint64_t count_ = 0;
};

// Walks the notes with t as the running start time in seconds. Each pitch of a chord becomes a
// voice of its own at the same t, and a note without pitches keeps the instrument's own frequency.
void AddTrack(Mixer& mix, const Track& track, const Clip& clip) {
  const double beat = 60.0 / clip.tempo;
  double t = track.startBeat * beat;
  const double end = track.spanBeats > 0 ? t + track.spanBeats * beat : clip.duration;
  do {
    for (const Note& n : track.notes) {
      // Rounding in the summed beats could leave t a hair short of the end and start one note too
      // many, hence the tolerance. Only the start is tested: a note begun in time keeps its full
      // length.
      if (t >= end - 1e-9) return;
      if (!n.rest) {
        Voice v = track.instrument;
        v.start = t;
        // Legato changes how long the note is held, not when the next one starts.
        v.length = n.beats * beat * v.legato;
        if (n.freqs.empty()) {
          mix.Add(v, track.gain);
        } else {
          for (double f : n.freqs) {
            v.freq = Curve::Constant(f, true);
            mix.Add(v, track.gain);
          }
        }
      }
      t += n.beats * beat;
    }
  } while (track.loop);
}

}  // namespace

std::vector<double> Mix(const Clip& clip) {
  Mixer mix(clip);
  for (const Voice& v : clip.layers) mix.Add(v, 1.0);
  for (const Track& t : clip.tracks) AddTrack(mix, t, clip);
  return std::move(mix.Samples());
}

Pcm Render(const Clip& clip) {
  std::vector<double> x = Mix(clip);

  if (clip.kind == Kind::Effect) {  // whatever still rings at the end fades out over 5 ms
    // At 22050 Hz this is 110 samples; the last one becomes exactly 0. Music gets no fade, as its
    // end runs on into its start.
    auto fade = std::min<std::size_t>(x.size(), static_cast<std::size_t>(0.005 * clip.sampleRate));
    for (std::size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  }

  double peak = 0, sum = 0;
  for (double s : x) {
    peak = std::max(peak, std::abs(s));
    sum += s * s;
  }
  // This also stops an empty buffer, so the divisions by peak and by the size below have something
  // to divide by.
  if (!(peak > 1e-9)) throw RecipeError(clip.name + ": the recipe renders silence");
  double scale = std::pow(10.0, clip.peakDb / 20.0) / peak;
  if (clip.kind == Kind::Music) {  // every piece of music equally loud: levelled by RMS, not by peak
    scale = std::pow(10.0, clip.rmsDb / 20.0) / std::sqrt(sum / static_cast<double>(x.size()));
    // Levelling by RMS leaves the peak free, so a piece with sharp peaks is refused here rather
    // than clipped below.
    double peakDb = 20.0 * std::log10(peak * scale);
    if (peakDb > clip.maxPeakDb) {
      std::ostringstream msg;
      msg << clip.name << ": at rms_db " << clip.rmsDb << " its peak would be " << peakDb << " dBFS (at most "
          << clip.maxPeakDb << "): soften the loudest part or lower rms_db";
      throw RecipeError(msg.str());
    }
  }

  Pcm pcm;
  pcm.sampleRate = clip.sampleRate;
  pcm.samples.reserve(x.size());
  for (double s : x)
    pcm.samples.push_back(static_cast<std::int16_t>(std::clamp<long>(std::lround(s * scale * 32767.0), -32767, 32767)));
  return pcm;
}

// Empty or silent input keeps the -300 dB defaults, since the logarithm of 0 is not finite.
// Dividing by 32768 keeps even the lowest sample value at 0 dBFS.
Levels Measure(const Pcm& pcm) {
  Levels l;
  if (pcm.samples.empty()) return l;
  double peak = 0, sum = 0;
  for (std::int16_t s : pcm.samples) {
    double v = s / 32768.0;
    peak = std::max(peak, std::abs(v));
    sum += v * v;
  }
  double rms = std::sqrt(sum / static_cast<double>(pcm.samples.size()));
  if (peak > 0) l.peakDb = 20.0 * std::log10(peak);
  if (rms > 0) l.rmsDb = 20.0 * std::log10(rms);
  return l;
}

}  // namespace soundtool
