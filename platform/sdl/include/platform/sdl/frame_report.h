#pragma once
// What a window run measured, written at quit with --frame-report FILE as
// one JSON object:
//   {"first_present_ms": …, "frames": n,
//    "work_ms": {"median": m, "p99": p, "max": x}, "rasterisations_during_play": r,
//    "present_ms": {"median": …, "p99": …, "max": …}}
// first_present_ms: from the process's start to the first presented frame.
// A frame's work is its time without the wait for vsync or the frame cap (and
// without the sleep of a resting window): the time the present call blocks
// until the display has the frame (vsync, or the display server copying a
// software frame) is left out of it and reported as present_ms. The median of an even count is the
// mean of the middle two, p99 is the nearest rank (the smallest work that at
// least 99 % of the frames do not exceed). r counts SVG rasterisations after
// the game said its loading screen was over (all of them when it never did).
//
// With KeepWorst(n) (--frame-report-worst N) the object also lists the n
// frames of most work, in falling order, each with what the frame did:
//   "worst": [{"frame": i, "work_ms": w, "what": "…"}, …]
#include <cstddef>
#include <string>
#include <vector>

namespace sdl {

class FrameReport {
 public:
  void AddFrame(double workSeconds, double presentSeconds = 0, const std::string& what = {});
  // How many of the costliest frames the report lists (0: none).
  void KeepWorst(std::size_t n) { keepWorst_ = n; }
  bool keepsWorst() const { return keepWorst_ > 0; }
  void SetFirstPresent(double msSinceProcessStart) {
    if (firstPresentMs_ < 0) firstPresentMs_ = msSinceProcessStart;
  }
  bool hasFirstPresent() const { return firstPresentMs_ >= 0; }
  void SetRasterisationsDuringPlay(std::size_t n) { rasterisations_ = n; }

  std::size_t frames() const { return work_.size(); }
  double MedianMs() const { return Median(work_); }
  double P99Ms() const { return P99(work_); }
  double MaxMs() const { return Max(work_); }
  // The report; `withWorst`: with the worst frames' list when it keeps one.
  std::string ToJson(bool withWorst = true) const;
  // Writes the JSON object to a file; false (and logged) when it cannot.
  bool Write(const std::string& file) const;

  // Milliseconds since this process started (from the kernel's record of
  // its start, so the time before main counts too).
  static double ProcessAgeMs();

 private:
  static double Median(const std::vector<double>& seconds);
  static double P99(const std::vector<double>& seconds);
  static double Max(const std::vector<double>& seconds);
  struct Worst {
    std::size_t frame = 0;
    double seconds = 0;
    std::string what;
  };
  std::vector<double> work_, present_;
  std::size_t keepWorst_ = 0;
  std::vector<Worst> worst_;  // falling work
  double firstPresentMs_ = -1;
  std::size_t rasterisations_ = 0;
};

}  // namespace sdl
