#pragma once
// The balance of times and star gates: a model of a person playing a level,
// the countdown and star thresholds chosen from it, the stars a player of that
// model earns per city (the shelter's family and level-up stars included) and
// the cities' star gates. Written into docs/levels.md and drawn as an SVG chart
// by `levelgen generate`; `levelgen balance` prints the table of a shipped file.
//
// The model: a person makes more moves than the witness's direct ones (some
// cats twice, more on a tangled board), each move takes longer on a crowded
// board, and the answer takes thinking. That gives the median time T of a
// level. A person's time on it spreads around T by a log-normal factor
// (exp(spread · Z)), so each star window W has the odds Φ(ln(W / T) / spread)
// of being met.
#include <string>
#include <vector>

#include "game/core/BoardState.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

namespace levelgen {

struct PlayModel {
  double thinkSeconds = 2;              // looking at a new board
  double thinkSecondsPerCrossing = 0.8;  // working out each crossing
  double extraMovesPerCrossing = 0.35;  // cats moved twice, per start crossing
  double moveSeconds = 1.6;             // one drag on an open board
  double moveSecondsPerRopePerCat = 0.9;  // more per drag as ropes per cat grow
  double spread = 0.3;                  // σ of the log of a person's time
  // Odds of meeting each star window, by which the windows are chosen.
  double threeStarsFirstCity = 0.85;
  double threeStarsLater = 0.5;
  double twoStars = 0.97;
  double oneStar = 0.99;  // the countdown itself
  // A city's gate asks for this share of the stars the model earns on the
  // levels before it; the shelter's stars are left to spare.
  double gateShare = 0.95;
  double carelessStars = 1.5;  // a careless player's stars on a timed level (1 or 2)
  int firstTimedLevel = 5;     // levels before it keep their own timer (tutorials)
};

// What the model needs to know of a level.
struct LevelFacts {
  int id = 0, city = 0;
  int cats = 0, ropes = 0;
  int crossings = 0;    // ropes in collision at the start
  int directMoves = 0;  // cats the witness moves
};
LevelFacts FactsOf(const LevelModel& level, const std::vector<engine::Vec2>& witness, int city, const BoardRules& rules);

// The model's median seconds for a level, its moves and seconds per move.
double ModelMoves(const PlayModel& m, const LevelFacts& f);
double ModelSeconds(const PlayModel& m, const LevelFacts& f);

// The countdown and thresholds (three, two, one star) for a timed level.
struct Timing {
  int capacity = 0;
  std::vector<int> thresholds;
};
Timing ChooseTiming(const PlayModel& m, const LevelFacts& f);

// A level's odds for the model: of at least one, two and three stars.
struct LevelOdds {
  double atLeast[3] = {1, 1, 1};
  double Expected() const { return atLeast[0] + atLeast[1] + atLeast[2]; }
};
LevelOdds OddsOf(const PlayModel& m, const LevelFacts& f, const LevelModel& level);

struct CityBalance {
  int id = 0;
  int needStars = 0;
  double levelStars = 0;      // the model's expected stars on the city's levels
  double threeStarLevels = 0, twoStarLevels = 0;  // expected counts
  double shelterStars = 0;    // family and level-up stars earned during the city
  double total = 0;           // everything the model holds after the city
  double carelessTotal = 0;   // a careless player's after the city (shelter included)
  double minutes = 0;         // the model's playing time for the city
};
struct Balance {
  std::vector<LevelFacts> facts;
  std::vector<LevelOdds> odds;
  std::vector<CityBalance> cities;
  std::vector<std::string> problems;  // promises the file breaks
};
// The model's play of a whole configuration from a new player's resources.
Balance BalanceOf(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                  const ResourcesModel& start);
// The gates the model chooses for the cities (city 1: 0).
std::vector<int> ChooseGates(const PlayModel& m, const ConfigDataModel& config, const std::vector<LevelFacts>& facts,
                             const ResourcesModel& start);

// The model and the per-city table (Markdown), and the chart (SVG).
std::string BalanceText(const PlayModel& m, const Balance& b);
std::string BalanceChart(const PlayModel& m, const ConfigDataModel& config, const Balance& b);

}  // namespace levelgen
