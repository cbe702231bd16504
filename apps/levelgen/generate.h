#pragma once
// Level generation: the design parameters under content/levels (game.json for
// the shop, the shelter, the cat kinds and a new player's state; city_<k>.json
// for each city and its levels) become the seven shipped default texts, the
// witness layouts and the level table.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "balance.h"
#include "game/core/BoardState.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

namespace levelgen {

// Level space: design units, y down from the top, as level records give it.
using Point = engine::Vec2;
using Rope = std::pair<int, int>;

// The board's rules as the shipped round sets them: its scene values and the
// cat dot and rope templates, read from the assets.
BoardRules ShippedRules();

// The board state of a layout in level space, with the scale the round gives
// that many cats.
BoardState StateOf(const std::vector<Point>& cats, const std::vector<Rope>& ropes, const BoardRules& rules);

struct LevelParams {
  int id = 0;
  int city = 0;
  int cats = 0;
  int ropes = 0;
  int minCrossings = 1;  // ropes in collision at the start, as the board counts them
  int maxCrossings = 0;  // 0: no upper limit
  int moves = 0;         // the fewest drags that solve the start (the cats displaced from the witness)
  int crossings = 0;     // the crossings drawn at the start the tool aims at (0: the fewest it finds)
  int catKind = 1;       // the kind of the level's cat ("cat_id")
  bool prizesGiven = false;  // "prizes" given; otherwise the prizes are what the kind needs
  // A layout drawn by hand (the tutorials'): start, ropes and witness, level space.
  std::vector<Point> fixedStart, fixedWitness;
  std::vector<Rope> fixedRopes;
  int time = 0;                 // 0: the balance model chooses the countdown and thresholds
  std::vector<int> thresholds;
  RecordList<PrizeModel> prizes;
  RecordList<PrizeModel> dropBoosters;
  std::uint64_t seed = 0;
};

struct CityParams {
  int id = 0;
  std::string title;
  int needStars = -1;  // -1: the balance model chooses the gate
  std::vector<LevelParams> levels;
};

struct GameParams {
  int configVersion = 1;
  RecordList<ResourceConfigModel> resources;
  RecordList<BoosterConfigModel> boosters;
  RecordList<ConfigHavenModel> havens;
  RecordList<CatConfigModel> cats;
  UserModel user;
  UserCoreProgressModel core;
  CatsModel playerCats;
  UserHavenModel haven;
  ResourcesModel playerResources;
  BoostersModel playerBoosters;
  PlayModel model;  // "play_model": the balance model's parameters
  std::vector<CityParams> cities;
};

// Reads game.json and every city_<k>.json of the folder (cities in id order).
// Throws std::runtime_error naming the file and the problem.
GameParams LoadParams(const std::string& folder);

struct GeneratedLevel {
  std::shared_ptr<LevelModel> level;
  std::vector<Point> witness;  // a crossing-free layout, level space
  int startCrossings = 0;      // ropes in collision at the start
  LevelFacts facts;            // what the balance model reads of it
  int attempts = 0;            // witness layouts tried
};

// One level from its parameters; deterministic in the seed. Throws when no
// layout fits the parameters.
GeneratedLevel GenerateLevel(const LevelParams& p, const BoardRules& rules, const PlayModel& model = {});

// Whether a level and its witness keep the board's limits; an empty list when
// they do. Shared by generation and verification.
std::vector<std::string> CheckLimits(const LevelModel& level, const std::vector<Point>& witness,
                                     const BoardRules& rules);

struct Generated {
  ConfigDataModel config;
  std::vector<GeneratedLevel> levels;
  std::map<std::string, std::string> files;  // base name → text, the seven defaults and the solutions
  std::string table;                         // the level table (Markdown)
  std::string chart;                         // the balance chart (SVG)
  std::string shelterChart;                  // the model's resources over the levels (SVG)
  Balance balance;
};

using Progress = std::function<void(const std::string&)>;
Generated GenerateAll(const GameParams& params, const Progress& progress = {});

// Writes the seven texts and level_solutions.json into `outFolder`, and the
// table into `docsFile` and the charts as levels_balance.svg and
// levels_shelter.svg beside it, unless
// `docsFile` is empty.
void WriteGenerated(const Generated& g, const std::string& outFolder, const std::string& docsFile);

// The balance of a configuration text with its witness layouts, under the
// parameters' model and a new player's resources: the table, and every
// promise of the model the file breaks.
struct BalanceReport {
  Balance balance;
  std::string text;
  std::vector<std::string> problems;
};
BalanceReport BalanceTexts(const GameParams& params, const std::string& configText, const std::string& solutionsText);

// level_solutions.json: {"levels": [{"id": 1, "positions": [[x, y], ...]}, ...]}.
std::string SolutionsText(const std::vector<GeneratedLevel>& levels);
std::map<int, std::vector<Point>> ReadSolutions(const std::string& text);

}  // namespace levelgen
