#pragma once
// The log's lines as they are written, while the object lives: all of them, or
// those that `keep` admits.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace kp_test {

struct LogLines {
  using Keep = std::function<bool(const std::string& text, engine::LogType type)>;
  std::vector<std::string> lines;
  std::vector<engine::LogType> types;  // of each line
  int token = 0;

  explicit LogLines(Keep keep = nullptr) {
    engine::Log::messageReceived.Subscribe(this, &token,
                                           [this, keep](const std::string& m, const std::string&, engine::LogType t) {
                                             if (keep && !keep(m, t)) return;
                                             lines.push_back(m);
                                             types.push_back(t);
                                           });
  }
  ~LogLines() { engine::Log::messageReceived.Unsubscribe(this, &token); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;

  // Whether a line holds `part`.
  bool Has(const std::string& part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // Whether a line begins with `start`.
  bool Begins(const std::string& start) const {
    for (const auto& l : lines)
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }
};

// Warnings and errors only.
inline bool WarningsAndErrors(const std::string&, engine::LogType t) {
  return t == engine::LogType::Warning || t == engine::LogType::Error;
}

}  // namespace kp_test
