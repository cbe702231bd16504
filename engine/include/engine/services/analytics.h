#pragma once
// Analytics: an event name with a tree of integer parameters.
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A parameter tree: string keys to integers or nested trees. Keys keep
// insertion order so that what is written matches what was built.
class ParamTree {
 public:
  using Value = std::variant<long long, ParamTree>;

  ParamTree() = default;
  ParamTree& Set(std::string key, long long value);
  ParamTree& Set(std::string key, ParamTree child);
  const std::vector<std::pair<std::string, Value>>& entries() const { return entries_; }
  const Value* Get(const std::string& key) const;
  bool operator==(const ParamTree& o) const { return entries_ == o.entries_; }
  // Compact JSON: {"a":1,"b":{"c":2}}
  std::string ToJson() const;

 private:
  std::vector<std::pair<std::string, Value>> entries_;
};

class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void ReportEvent(const std::string& name, const ParamTree& params) = 0;
  // Written out at pause and quit by services that buffer.
  virtual void Flush() {}
};

// Keeps every event in memory; for tests and headless runs.
class RecordingAnalytics final : public AnalyticsService {
 public:
  struct Event {
    std::string name;
    ParamTree params;
  };
  void ReportEvent(const std::string& name, const ParamTree& params) override { events.push_back({name, params}); }
  std::vector<Event> events;
};

}  // namespace engine
