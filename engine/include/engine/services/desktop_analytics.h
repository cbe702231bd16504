#pragma once
// The desktop analytics service: one JSON line per event,
//   {"t":<unix ms>,"name":"<event name>","params":{...}}
// appended to analytics/events.jsonl under the persistent data folder.
//
// Lines are buffered in memory and written at most once a second of real
// time (the monotonic time of the clock given to the constructor, so a wall
// clock set back does not stop the writes), and on Flush(), which the runtime
// calls at pause and quit, and on destruction. Failures to write are logged as
// warnings and the lines kept for the next attempt. The buffer never holds more
// than kMaxBufferedBytes: past it the oldest lines go, and the next write that
// succeeds ends with
//   {"t":...,"name":"errors","params":{"analytics_events_dropped":<lines>}}
// so that the loss is counted where the events are. Nothing throws.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/services/analytics.h"

namespace engine {

class ClockService;

class DesktopAnalytics final : public AnalyticsService {
 public:
  // dataFolder: the folder that holds analytics/; empty means the persistent
  // data folder of the services in force, looked up at the first write.
  explicit DesktopAnalytics(std::shared_ptr<ClockService> clock, std::string dataFolder = {});
  ~DesktopAnalytics() override;
  DesktopAnalytics(const DesktopAnalytics&) = delete;
  DesktopAnalytics& operator=(const DesktopAnalytics&) = delete;

  void ReportEvent(const std::string& name, const ParamTree& params) override;
  void Flush() override;

  // Where the lines go (resolved on first use when no folder was given).
  std::string FilePath();

  static constexpr std::int64_t kFlushIntervalMs = 1000;
  // Lines kept in memory at most; older ones are dropped beyond this.
  static constexpr std::size_t kMaxBufferedBytes = 1 << 20;

 private:
  void Append(std::string line);
  void DropOldest();
  std::shared_ptr<ClockService> clock_;
  std::string dataFolder_;
  std::string filePath_;
  std::string buffer_;
  std::int64_t lastFlushMs_ = 0;  // monotonic
  std::int64_t dropped_ = 0;      // lines dropped since the last write
  bool failing_ = false;
};

}  // namespace engine
