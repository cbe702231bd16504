#pragma once
// The engine's log stream, on spdlog. Every message also goes to the
// subscribers of Log::messageReceived (message, stack trace, type), which is
// how an on-screen log panel listens.
#include "engine/compat/source_location.h"
#include <string>
#include <string_view>

#include "engine/core/channel.h"

namespace engine {

enum class LogType { Error = 0, Assert = 1, Warning = 2, Log = 3, Exception = 4 };

class Log {
 public:
  static void Info(std::string_view message, SourceLocation where = SourceLocation::current());
  static void Warning(std::string_view message, SourceLocation where = SourceLocation::current());
  static void Error(std::string_view message, SourceLocation where = SourceLocation::current());
  static void Exception(std::string_view message, SourceLocation where = SourceLocation::current());
  static void Assert(std::string_view message, SourceLocation where = SourceLocation::current());
  static void Write(LogType type, std::string_view message, std::string_view trace);

  // Handlers receive (message, stack trace, type). The trace is the source location.
  static Channel<const std::string&, const std::string&, LogType> messageReceived;

  // Quiet stops console output (tests); subscribers still see every message.
  static void SetConsoleLevel(LogType lowestShown);
};

}  // namespace engine
