/*
 * Sends each message two ways: to a coloured stderr logger and to the listeners of
 * messageReceived. The per-type helpers turn the caller's source location into a trace and pass it
 * to Write, which prints first and then raises the channel. The trace goes only to listeners, and
 * the console level filters only printing, so listeners also get messages the console drops.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace engine {

Channel<const std::string&, const std::string&, LogType> Log::messageReceived;

namespace {

spdlog::logger& Logger() {
  // Built on first use; stderr_color_mt registers the name and throws if it is already taken, so
  // this must run only once.
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("knotty-paws");
    l->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
    return l;
  }();
  return *logger;
}

spdlog::level::level_enum LevelOf(LogType t) {
  switch (t) {
    case LogType::Error:
    case LogType::Exception:
    case LogType::Assert: return spdlog::level::err;
    case LogType::Warning: return spdlog::level::warn;
    case LogType::Log: return spdlog::level::info;
  }
  return spdlog::level::info;
}

std::string TraceOf(const SourceLocation& where) {
  return std::string(where.file_name()) + ":" + std::to_string(where.line()) + " " + where.function_name();
}

}  // namespace

void Log::Write(LogType type, std::string_view message, std::string_view trace) {
  // Passed as an argument, not as the format, so braces in a message print unchanged.
  Logger().log(LevelOf(type), "{}", message);
  messageReceived.Raise(std::string(message), std::string(trace), type);
}

void Log::Info(std::string_view m, SourceLocation w) { Write(LogType::Log, m, TraceOf(w)); }
void Log::Warning(std::string_view m, SourceLocation w) { Write(LogType::Warning, m, TraceOf(w)); }
void Log::Error(std::string_view m, SourceLocation w) { Write(LogType::Error, m, TraceOf(w)); }
void Log::Exception(std::string_view m, SourceLocation w) { Write(LogType::Exception, m, TraceOf(w)); }
void Log::Assert(std::string_view m, SourceLocation w) { Write(LogType::Assert, m, TraceOf(w)); }

void Log::SetConsoleLevel(LogType lowest) { Logger().set_level(LevelOf(lowest)); }

}  // namespace engine
