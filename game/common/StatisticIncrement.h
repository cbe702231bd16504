#pragma once
// Sends plain analytics events: the group is the event's name, the parameter
// tree is { eventName: count }. Fire and forget, through the engine's analytics
// service in force (engine::Services::Current()).
#include <string>

#include "engine/services/analytics.h"
#include "game/common/Events.h"

class StatisticIncrement {
 public:
  static StatisticIncrement& Instance();

  void Increment(const std::string& eventGroup, const std::string& eventName, int count = 1);
  // The event's own group and name.
  void Increment(const Events& eventObject, int count);
  // customObject is the whole parameter tree of an event named eventGroup.
  void Increment(const std::string& eventGroup, const engine::ParamTree& customObject);

 protected:
  StatisticIncrement() = default;
};
