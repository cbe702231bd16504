/*
 * Turns each reported event into one line of JSON in memory and appends the lines to a file in
 * batches. ReportEvent calls Flush once enough time has passed since the last attempt, and the
 * destructor flushes what remains. Lines leave the buffer after a successful write, or when a
 * failed one leaves it over its size limit.
 */
#include "engine/services/desktop_analytics.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/services/services.h"

namespace engine {

DesktopAnalytics::DesktopAnalytics(std::shared_ptr<ClockService> clock, std::string dataFolder)
    : clock_(std::move(clock)), dataFolder_(std::move(dataFolder)) {
  lastFlushMs_ = clock_ ? clock_->UtcNowMs() : 0;
}

DesktopAnalytics::~DesktopAnalytics() { Flush(); }

std::string DesktopAnalytics::FilePath() {
  if (filePath_.empty()) {
    std::string folder = dataFolder_;
    if (folder.empty() && Services::Current().app) folder = Services::Current().app->persistentDataPath();
    filePath_ = (std::filesystem::path(folder) / "analytics" / "events.jsonl").string();
  }
  return filePath_;
}

void DesktopAnalytics::ReportEvent(const std::string& name, const ParamTree& params) {
  const std::int64_t now = clock_ ? clock_->UtcNowMs() : 0;
  // The whole line is built before it is appended, so an exception from ToJson, such as for a key
  // with invalid UTF-8, leaves no partial line behind.
  try {
    // Built by hand around the tree's own JSON so the keys keep this order.
    buffer_ += "{\"t\":" + std::to_string(now) + ",\"name\":" +
               nlohmann::json(name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
               ",\"params\":" + params.ToJson() + "}\n";
  } catch (const std::exception& e) {
    Log::Warning("analytics: event \"" + name + "\" could not be encoded, dropped: " + e.what());
    return;
  }
  if (now - lastFlushMs_ >= kFlushIntervalMs) Flush();
}

void DesktopAnalytics::Flush() {
  // Set before the write, so a failed attempt also waits a full interval before ReportEvent tries
  // again.
  if (clock_) lastFlushMs_ = clock_->UtcNowMs();
  if (buffer_.empty()) return;
  try {
    const std::filesystem::path path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "ab");
    bool ok = f != nullptr;
    if (f) {
      ok = std::fwrite(buffer_.data(), 1, buffer_.size(), f) == buffer_.size();
      // fclose writes out data still held by stdio, so a full disk may show up only here. It comes
      // first in the expression so the file is closed even after a short write.
      ok = (std::fclose(f) == 0) && ok;
    }
    if (ok) {
      buffer_.clear();
      if (failing_) Log::Info("analytics: writing to " + path.string() + " works again");
      failing_ = false;
      return;
    }
    if (!failing_) Log::Warning("analytics: cannot write " + path.string() + "; events are kept in memory");
    failing_ = true;
  } catch (const std::exception& e) {
    if (!failing_) Log::Warning(std::string("analytics: cannot write events: ") + e.what());
    failing_ = true;
  }
  if (buffer_.size() > kMaxBufferedBytes) {
    // Keep the newest lines: cut at the first line break past the excess.
    const auto cut = buffer_.find('\n', buffer_.size() - kMaxBufferedBytes);
    // With a limit of 100 and 120 bytes held, the search starts at 20; a break at 29 removes 30
    // bytes and leaves 90.
    buffer_.erase(0, cut == std::string::npos ? buffer_.size() : cut + 1);
  }
}

}  // namespace engine
