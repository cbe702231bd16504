/*
 * The overloads taking a name or an Events object both narrow down to the one taking a parameter
 * tree, which alone talks to the analytics service.
 */
#include "game/common/StatisticIncrement.h"

#include "engine/services/services.h"

StatisticIncrement& StatisticIncrement::Instance() {
  static StatisticIncrement instance;
  return instance;
}

void StatisticIncrement::Increment(const std::string& eventGroup, const std::string& eventName, int count) {
  Increment(eventGroup, engine::ParamTree().Set(eventName, count));
}

void StatisticIncrement::Increment(const Events& eventObject, int count) {
  Increment(eventObject.eventGroup, eventObject.eventName, count);
}

void StatisticIncrement::Increment(const std::string& eventGroup, const engine::ParamTree& customObject) {
  // With no analytics service in force the event is dropped without a word.
  if (auto& analytics = engine::Services::Current().analytics) analytics->ReportEvent(eventGroup, customObject);
}
