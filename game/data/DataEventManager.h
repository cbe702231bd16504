#pragma once
// The data layer's notices for the statistics.
//
// Stores, device storage and loading raise these where an analytics event is
// due; the statistics (DataStatistics) send the event. So the data layer never
// calls the statistics itself, and a test of a store sees the events only
// when it listens as the game does.
#include <string>

#include "engine/core/channel.h"

class DataEventManager {
 public:
  DataEventManager() = delete;

  // (event name) A device file, a shipped default, a backend answer or a
  // lookup that could not be used; sent in the "errors" group.
  static inline engine::Channel<const std::string&> OnDataError;
  // The player's stars reached a city's threshold; raised just before
  // GameEventsManager::OnCityUnlocked.
  static inline engine::Channel<> OnCityStarsReached;
  // (all with three stars) Every level of the current city has been played,
  // but the stars fall short of the next city's threshold.
  static inline engine::Channel<bool> OnCityPlayedStarsShort;
};
