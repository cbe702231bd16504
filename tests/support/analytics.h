#pragma once
// The analytics events sent so far through the services in force (a test
// runtime installs recording analytics), read as a player's session sent them.
#include <string>
#include <vector>

#include "engine/services/analytics.h"
#include "engine/services/services.h"

namespace test {

inline const std::vector<engine::RecordingAnalytics::Event>& RecordedEvents() {
  static const std::vector<engine::RecordingAnalytics::Event> none;
  auto* rec = dynamic_cast<engine::RecordingAnalytics*>(engine::Services::Current().analytics.get());
  return rec ? rec->events : none;
}

// Every event so far, in order, as "group {params as json}".
inline std::vector<std::string> Events() {
  std::vector<std::string> out;
  for (const auto& e : RecordedEvents()) out.push_back(e.name + " " + e.params.ToJson());
  return out;
}

// Events of `group` that carry the statistic `name`.
inline int Sent(const std::string& group, const std::string& name) {
  int n = 0;
  for (const auto& e : RecordedEvents()) n += e.name == group && e.params.Get(name) != nullptr;
  return n;
}

// Events whose "group {json}" line contains `needle`.
inline int Count(const std::string& needle) {
  int n = 0;
  for (const std::string& line : Events()) n += line.find(needle) != std::string::npos;
  return n;
}

}  // namespace test
