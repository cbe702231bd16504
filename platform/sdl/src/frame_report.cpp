/*
 * Collects the work and present times of frames and sums them up as median, 99th percentile and
 * maximum in a JSON object. Times come in as seconds and leave as milliseconds. Beside the full
 * history it keeps a bounded list of the slowest frames, sorted as frames arrive. The age of the
 * process is measured apart from all this.
 */
#include "platform/sdl/frame_report.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace sdl {

namespace {

// Takes a copy, so the history keeps its order of arrival.
std::vector<double> Sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::string Ms(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// The clock the program started on, for systems without /proc.
const auto g_loaded = std::chrono::steady_clock::now();

}  // namespace

void FrameReport::AddFrame(double workSeconds, double presentSeconds, const std::string& what) {
  work_.push_back(workSeconds);
  present_.push_back(presentSeconds);
  // worst_ runs from slowest to fastest, so its last entry is the one to beat once the list is
  // full. On a tie the earlier frame stays.
  if (keepWorst_ == 0 || (worst_.size() == keepWorst_ && workSeconds <= worst_.back().seconds)) return;
  const auto at = std::find_if(worst_.begin(), worst_.end(), [&](const Worst& w) { return workSeconds > w.seconds; });
  // The time was pushed above, so size minus one is this frame's index, counted from 0.
  worst_.insert(at, Worst{work_.size() - 1, workSeconds, what});
  if (worst_.size() > keepWorst_) worst_.pop_back();
}

double FrameReport::Median(const std::vector<double>& v) {
  if (v.empty()) return 0;
  const auto s = Sorted(v);
  const std::size_t n = s.size();
  // An even count averages the middle pair: 1, 2, 3 and 10 ms give 2.5.
  return (n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2) * 1000;
}

double FrameReport::P99(const std::vector<double>& v) {
  if (v.empty()) return 0;
  const auto s = Sorted(v);
  // Nearest rank, without interpolation: 150 frames give ceil(148.5) = 149, so index 148. With 50
  // frames the rank is 50, the maximum.
  const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(s.size())));
  return s[std::max<std::size_t>(rank, 1) - 1] * 1000;
}

double FrameReport::Max(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()) * 1000; }

std::string FrameReport::ToJson(bool withWorst) const {
  std::ostringstream o;
  o << "{\"first_present_ms\": " << Ms(std::max(0.0, firstPresentMs_)) << ", \"frames\": " << work_.size()
    << ", \"work_ms\": {\"median\": " << Ms(MedianMs()) << ", \"p99\": " << Ms(P99Ms()) << ", \"max\": " << Ms(MaxMs())
    << "}, \"rasterisations_during_play\": " << rasterisations_ << ", \"present_ms\": {\"median\": "
    << Ms(Median(present_)) << ", \"p99\": " << Ms(P99(present_)) << ", \"max\": " << Ms(Max(present_)) << "}";
  if (withWorst && keepWorst_ > 0) {
    o << ", \"worst\": [";
    // dump adds the quotes and escapes, and replaces invalid UTF-8 where it would otherwise throw.
    for (std::size_t i = 0; i < worst_.size(); ++i)
      o << (i ? ", " : "") << "{\"frame\": " << worst_[i].frame << ", \"work_ms\": " << Ms(worst_[i].seconds * 1000)
        << ", \"what\": " << nlohmann::json(worst_[i].what).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "}";
    o << "]";
  }
  o << "}";
  return o.str();
}

bool FrameReport::Write(const std::string& file) const {
  std::ofstream out(file, std::ios::trunc);
  out << ToJson() << "\n";
  // Closing flushes the buffer, so a late write error shows in the test below, as does a failed
  // open.
  out.close();
  if (!out) {
    engine::Log::Error("The frame report cannot be written to " + file);
    return false;
  }
  return true;
}

double FrameReport::ProcessAgeMs() {
#ifdef __linux__
  // Field 22 of /proc/self/stat: the start, in clock ticks after boot.
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The process name in brackets may itself hold spaces or brackets, so counting starts after the
  // last one.
  const auto close = text.rfind(')');
  timespec boot{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    // The text now begins at field 3, so the loop swallows fields 3 to 21.
    for (int i = 3; i < 22 && fields >> f; ++i) {
    }
    unsigned long long start = 0;
    if (fields >> start) {
      const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
      const double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
      // At 100 ticks a second, a start of 5000 is 50 s after boot; read at 52.5 s, the age is 2500
      // ms.
      return (now - static_cast<double>(start) / ticks) * 1000;
    }
  }
#endif
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loaded).count();
}

}  // namespace sdl
