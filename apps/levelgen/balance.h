#pragma once
// The balance of times and star gates: a model of a person playing a level,
// the countdown and star thresholds chosen from it, the stars a player of that
// model earns per city (the shelter's family and level-up stars included) and
// the cities' star gates. Written into docs/levels.md and drawn as an SVG chart
// by `levelgen generate`; `levelgen balance` prints the table of a shipped file.
//
// The model: a person looks at the board and works out the crossings drawn
// on it, then drags; a good solution takes the fewest drags (measured on the
// board: exact where the bounds meet), a person's takes a few more per
// crossing seen, and every drag takes longer on a crowded board. That gives
// a good solution's time G and a person's median time T. A person's time
// spreads around T by a log-normal factor (exp(spread · Z)), so a window W is
// met with the odds Φ(ln(W / T) / spread). The three-star window is chosen on
// G, so it asks for a good solution; two stars and the countdown on T.
#include <algorithm>
#include <string>
#include <vector>

#include "game/core/BoardState.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

namespace levelgen {

struct PlayModel {
  double thinkSeconds = 2;             // looking at a new board
  double thinkSecondsPerPair = 0.9;    // working out each crossing a person sees drawn
  double extraMovesPerPair = 0.35;     // drags beyond the fewest, per crossing seen
  double moveSeconds = 1.6;            // one drag on an open board
  double moveSecondsPerRopePerCat = 0.9;  // more per drag as ropes per cat grow
  double spread = 0.3;                 // σ of the log of a person's time
  // Odds that a good solution (the fewest drags, no hesitation beyond
  // thinking) meets the three-star window: the window is chosen by them.
  double threeStarsFirstCity = 0.9;
  double threeStarsLater = 0.85;
  // Odds of a person (the model's median, extra drags included) meeting the
  // two-star window and the countdown.
  double twoStars = 0.97;
  double oneStar = 0.99;
  // A city's gate asks for the stars of a player with three stars on this
  // share of the timed levels before it and two on the rest, and the shelter
  // stars that player earns.
  double gateShare = 0.55;
  double carelessStars = 2;  // a careless player's stars on a timed level
  int firstTimedLevel = 5;   // levels before it keep their own timer (tutorials)
  int firstTwoMoveLevel = 10;  // from this level on no level falls to one drag
};

// What the model needs to know of a level.
struct LevelFacts {
  int id = 0, city = 0;
  int cats = 0, ropes = 0;
  int crossings = 0;       // ropes in collision at the start, as the board counts them
  int visiblePairs = 0;    // pairs of ropes drawn crossing at the start
  int movesLower = 0, movesUpper = 0;  // the fewest drags that solve it lie in between
  int catKind = 1;         // the kind of the level's cat
  double Moves() const { return (movesLower + std::max(movesLower, movesUpper)) / 2.0; }
};
LevelFacts FactsOf(const LevelModel& level, const std::vector<engine::Vec2>& witness, int city, const BoardRules& rules);

// A person's median drags and seconds on a level, and the seconds of a good
// solution (the fewest drags).
double ModelMoves(const PlayModel& m, const LevelFacts& f);
double ModelSeconds(const PlayModel& m, const LevelFacts& f);
double GoodSeconds(const PlayModel& m, const LevelFacts& f);

// The countdown and thresholds (three, two, one star) for a timed level.
struct Timing {
  int capacity = 0;
  std::vector<int> thresholds;
};
Timing ChooseTiming(const PlayModel& m, const LevelFacts& f);

// A level's odds for the model: of at least one, two and three stars.
struct LevelOdds {
  double atLeast[3] = {1, 1, 1};
  double goodThree = 1;  // three stars for a good solution
  double Expected() const { return atLeast[0] + atLeast[1] + atLeast[2]; }
};
LevelOdds OddsOf(const PlayModel& m, const LevelFacts& f, const LevelModel& level);

// The shelter after a level, for the model's player: resources held, cats waiting.
struct ShelterPoint {
  int id = 0;
  double resources[3] = {0, 0, 0};  // food, hairbrush, pill
  int waiting = 0;
  bool arrived = false;      // a cat came on this level
  bool turnedAway = false;   // a cat was due and the shelter was full
  bool short_ = false;       // a waiting cat needs a resource the player holds none of
};

struct CityBalance {
  int id = 0;
  int needStars = 0;
  double levelStars = 0;      // the model's expected stars on the city's levels
  double threeStarLevels = 0, twoStarLevels = 0;  // expected counts
  double shelterStars = 0;    // family and level-up stars earned during the city
  double total = 0;           // everything the model holds after the city
  double gatePlayerTotal = 0; // the gate's player's (gate_share three-star levels) after the city
  double perfectTotal = 0;    // a player's with three stars everywhere after the city
  double carelessTotal = 0;   // a careless player's after the city (shelter included)
  double minutes = 0;         // the model's playing time for the city
  int turnedAway = 0, shortLevels = 0;  // the model's shelter over the city
};
struct Balance {
  std::vector<LevelFacts> facts;
  std::vector<LevelOdds> odds;
  std::vector<CityBalance> cities;
  std::vector<ShelterPoint> shelter;  // per level, the model's player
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
// The resources the model's player holds after each level, and the cats waiting (SVG).
std::string ShelterChart(const Balance& b);

}  // namespace levelgen
