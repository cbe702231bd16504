#pragma once
// A city played by the bot on the real game, headless, from a fresh start at
// its first level (the stars of the cities before it given as the model
// expects them): the bot's stars and three-star wins on the city, beside the
// model's. Until the map and the lobby carry a player from city to city, this
// is how the balance is checked on the real screens.
#include <string>
#include <vector>

namespace levelgen {

struct CityRun {
  int city = 0;
  int levelsFinished = 0;
  int stars = 0;           // the bot's stars on the city's levels
  int threeStarWins = 0;
  int starsAfter = 0;      // the star total when the city is done
  int nextGate = 0;        // the next city's gate
  bool failed = false;
};

// `startStars`: the star total the player holds on arriving (free stars).
CityRun PlayCity(int city, float dragSeconds, int startStars, const std::string& dataDir);

}  // namespace levelgen
