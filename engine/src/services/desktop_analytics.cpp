/*
 * Events become one JSON line each and gather in memory until a flush appends them to a file on
 * disk. ReportEvent encodes and buffers an event, then flushes once enough monotonic time has
 * passed since the last attempt; the destructor flushes what is left. A failed write keeps the
 * buffer for the next attempt, so a size cap drops the oldest lines and counts them for a later
 * write to record.
 */
#include "engine/services/desktop_analytics.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/services.h"

namespace engine {

DesktopAnalytics::DesktopAnalytics(std::shared_ptr<ClockService> clock, std::string dataFolder)
    : clock_(std::move(clock)), dataFolder_(std::move(dataFolder)) {
  lastFlushMs_ = clock_ ? clock_->MonotonicMs() : 0;
}

DesktopAnalytics::~DesktopAnalytics() { Flush(); }

std::string DesktopAnalytics::FilePath() {
  if (filePath_.empty()) {
    // The path is worked out on first use and then kept, so a later change of the application's
    // data path does not move the file. A folder of "/d/" gives "/d/analytics/events.jsonl".
    std::string folder = dataFolder_;
    if (folder.empty() && Services::Current().app) folder = Services::Current().app->persistentDataPath();
    filePath_ = (std::filesystem::path(folder) / "analytics" / "events.jsonl").string();
  }
  return filePath_;
}

namespace {

// Built by hand around the tree's own JSON so the keys keep this order.
std::string Line(std::int64_t utcMs, const std::string& name, const ParamTree& params) {
  return "{\"t\":" + std::to_string(utcMs) + ",\"name\":" +
         nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
         ",\"params\":" + params.ToJson() + "}\n";
}

}  // namespace

void DesktopAnalytics::ReportEvent(const std::string& name, const ParamTree& params) {
  try {
    // The line is complete before Append runs, so an encoding error leaves the buffer as it was.
    Append(Line(clock_ ? clock_->UtcNowMs() : 0, name, params));
  } catch (const std::exception& e) {
    Log::Warning("analytics: event \"" + name + "\" could not be encoded, dropped: " + e.what());
    return;
  }
  const std::int64_t now = clock_ ? clock_->MonotonicMs() : 0;
  // Time is checked only when an event arrives; in a quiet spell the buffer waits for the next
  // event or a direct Flush.
  if (now - lastFlushMs_ >= kFlushIntervalMs) Flush();
}

void DesktopAnalytics::Append(std::string line) {
  buffer_ += line;
  DropOldest();
}

// Keeps the newest lines within the cap, counting the lines cut.
void DesktopAnalytics::DropOldest() {
  if (buffer_.size() <= kMaxBufferedBytes) return;
  // The search starts at the first byte that could stay, so the cut falls just after a newline and
  // no partial line remains. With a cap of 10 and 25 bytes buffered it starts at offset 15; a
  // newline at 17 makes the cut 18 and leaves 7 bytes.
  std::size_t cut = buffer_.find('\n', buffer_.size() - kMaxBufferedBytes);
  cut = cut == std::string::npos ? buffer_.size() : cut + 1;
  dropped_ += std::count(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(cut), '\n');
  buffer_.erase(0, cut);
}

void DesktopAnalytics::Flush() {
  // Set before the outcome is known, so a failing disk is tried once per interval and not on every
  // event.
  if (clock_) lastFlushMs_ = clock_->MonotonicMs();
  if (buffer_.empty() && dropped_ == 0) return;
  try {
    // What was dropped is counted where the events are, by the write that follows the loss.
    const std::string count =
        dropped_ > 0 ? Line(clock_ ? clock_->UtcNowMs() : 0, "errors",
                            ParamTree().Set("analytics_events_dropped", static_cast<long long>(dropped_)))
                     : std::string();
    const std::filesystem::path path = FilePath();
    std::error_code ec;
    // An error here is not checked, because the open that follows fails too if the folder is
    // missing.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f != nullptr;
    if (f) {
      ok = std::fwrite(buffer_.data(), 1, buffer_.size(), f) == buffer_.size();
      ok = ok && std::fwrite(count.data(), 1, count.size(), f) == count.size();
      // Closing writes out what stdio still holds, so its result counts as part of the write, and
      // the file is closed even after a short write.
      ok = (std::fclose(f) == 0) && ok;
    }
    if (ok) {
      buffer_.clear();
      dropped_ = 0;
      if (failing_) Log::Info("analytics: writing to " + path.string() + " works again");
      failing_ = false;
      return;
    }
    // Logged only on the change from working to failing, so repeated failures stay quiet until a
    // write succeeds.
    if (!failing_) Log::Warning("analytics: cannot write " + path.string() + "; events are kept in memory");
    failing_ = true;
  } catch (const std::exception& e) {
    if (!failing_) Log::Warning(std::string("analytics: cannot write events: ") + e.what());
    failing_ = true;
  }
}

}  // namespace engine
