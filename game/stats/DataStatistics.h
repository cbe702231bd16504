#pragma once
// Sends the analytics events the data layer announces (DataEventManager):
// errors of files and configurations, a city unlocked by stars, a city played
// through without the stars for the next. One lives for the whole run, owned
// by the game's session; tests of the stores make their own.
#include <string>

class DataStatistics {
 public:
  DataStatistics();
  ~DataStatistics();
  DataStatistics(const DataStatistics&) = delete;
  DataStatistics& operator=(const DataStatistics&) = delete;

 private:
  void OnDataError(const std::string& name);
  void OnCityStarsReached();
  void OnCityPlayedStarsShort(bool allThreeStars);
};
