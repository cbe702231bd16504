#include "generate.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/core/splitmix.h"
#include "engine/runner.h"
#include "game/app/GameTypes.h"
#include "game/core/CoreGameController.h"
#include "game/data/CatsConfig.h"
#include "game/data/JsonMapper.h"
#include "measure.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace levelgen {

namespace {

// Units a layout keeps from the drag bounds and between shapes of the witness.
constexpr double kEdge = 10;
constexpr double kWitnessClearance = 8;
constexpr double kMinRope = 150;  // a witness rope: its box is at least 40 long
constexpr int kWitnessAttempts = 400;
constexpr int kStartAttempts = 1500;
constexpr int kStartCandidates = 4;

using Rng = engine::SplitMixRandom;

Point Rounded(Point p) { return {std::round(p.x), std::round(p.y)}; }

// The drag bounds in level space: x0 < x < x1, y0 < y < y1.
struct Area {
  double x0, x1, y0, y1;
  explicit Area(const BoardRules& rules) {
    const auto b = DragBounds(rules);
    x0 = b[0], x1 = b[2];
    y0 = rules.screen.y - b[3], y1 = rules.screen.y - b[1];
  }
  Point Clamp(Point p) const {
    return {static_cast<float>(std::clamp<double>(p.x, x0 + kEdge, x1 - kEdge)),
            static_cast<float>(std::clamp<double>(p.y, y0 + kEdge, y1 - kEdge))};
  }
};

double Distance(Point a, Point b) { return Point::Distance(a, b); }

double MinSpacing(const std::vector<Point>& pts) {
  double best = 1e9;
  for (std::size_t i = 0; i < pts.size(); ++i)
    for (std::size_t j = i + 1; j < pts.size(); ++j) best = std::min(best, Distance(pts[i], pts[j]));
  return best;
}

BoardCollisions CountCollisions(const std::vector<Point>& cats, const std::vector<Rope>& ropes, const BoardRules& rules,
                                double grow) {
  return FindCollisions(StateOf(cats, ropes, rules), static_cast<float>(grow));
}

// Whether rope `r` keeps `clearance` units from every rope of `others` and every cat.
bool RopeIsClear(const std::vector<Point>& cats, Rope r, std::vector<Rope> others, const BoardRules& rules,
                 double clearance) {
  others.push_back(r);
  const BoardState state = StateOf(cats, others, rules);
  const float grow = static_cast<float>(clearance / 2);
  const std::size_t last = others.size() - 1;
  return RopeBox(state, last, grow).kind != engine::WorldShape2D::Kind::None && !RopeInCollision(state, last, grow);
}

// Cat centres on a staggered, jittered grid over the board (a smaller part of
// it for a few cats), so that near neighbours make a near-triangulation.
std::vector<Point> WitnessPoints(int n, const Area& area, Rng& rng, double& spacing) {
  const double fill = std::min(1.0, 0.6 + 0.05 * n);
  const double x0 = area.x0 + kEdge, x1 = area.x1 - kEdge;
  const double y0 = area.y0 + kEdge, y1 = area.y1 - kEdge;
  const double w = (x1 - x0) * fill, h = (y1 - y0) * fill;
  const double left = (x0 + x1 - w) / 2, top = (y0 + y1 - h) / 2;
  int cols = 2, rows = 2;
  double bestScore = 1e9;
  for (int c = 2; c <= 5; ++c) {
    const int r = std::max(2, (n + c - 1) / c);
    const double dx = w / (c - 0.5), dy = h / (r - 1);
    const double score = std::fabs(std::log(dx * 0.87 / dy)) + 0.6 * (c * r - n) / n;
    if (score < bestScore) bestScore = score, cols = c, rows = r;
  }
  const double dx = w / (cols - 0.5), dy = h / (rows - 1);
  spacing = std::max(dx, dy);
  const bool staggerOdd = rng.Below(2) == 0;
  const double jitter = 0.16 * std::min(dx, dy);
  std::vector<Point> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const bool shifted = (r % 2 == 1) == staggerOdd;
      const double px = left + c * dx + (shifted ? dx / 2 : 0) + rng.Between(-jitter, jitter);
      const double py = top + r * dy + rng.Between(-jitter, jitter);
      cells.push_back(Rounded(area.Clamp(Point{static_cast<float>(px), static_cast<float>(py)})));
    }
  rng.Shuffle(cells);
  cells.resize(static_cast<std::size_t>(n));
  return cells;
}

// Ropes between near neighbours, each kept clear of every rope and cat laid
// before it; nearer pairs first, with some noise so that levels differ.
bool LayRopes(const std::vector<Point>& pts, int wanted, const BoardRules& rules, double maxLength, Rng& rng,
              std::vector<Rope>& ropes) {
  struct Candidate {
    double key;
    Rope rope;
  };
  std::vector<Candidate> candidates;
  const int n = static_cast<int>(pts.size());
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      const double d = Distance(pts[i], pts[j]);
      if (d < kMinRope || d > maxLength) continue;
      candidates.push_back({d * (1 + 0.35 * rng.Uniform()), {i, j}});
    }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  std::vector<int> degree(static_cast<std::size_t>(n), 0);
  ropes.clear();
  for (const auto& c : candidates) {
    if (static_cast<int>(ropes.size()) >= wanted) break;
    auto [a, b] = c.rope;
    if (degree[a] >= rules.maxRopesOnCatDot || degree[b] >= rules.maxRopesOnCatDot) continue;
    if (!RopeIsClear(pts, c.rope, ropes, rules, kWitnessClearance)) continue;
    // Alternate the ends so that both orders of from_to occur.
    ropes.push_back(rng.Below(2) == 0 ? c.rope : Rope{b, a});
    ++degree[a];
    ++degree[b];
  }
  if (static_cast<int>(ropes.size()) < wanted) return false;
  return std::all_of(degree.begin(), degree.end(), [](int d) { return d > 0; });
}

struct Start {
  std::vector<Point> cats;
  int crossings = 0;  // ropes in collision
  int visible = 0;    // crossings drawn
  int moves = 0;      // the fewest drags, proven
};

// The tangle: `moves` cats of the witness taken to new places on the board,
// the others left where the witness has them. A start is kept when its count
// is certain (the same with every shape grown or shrunk by 2 units), it reads
// clearly, the witness can be reached by dragging each displaced cat once
// under the spacing rule, no fewer cats could solve it (so the fewest drags
// are exactly `moves`) and no heap solves it. Of the first candidates the one
// whose drawn crossings are nearest the level's aim wins.
bool Tangle(const LevelParams& p, const std::vector<Point>& witness, const std::vector<Rope>& ropes,
            const BoardRules& rules, const Area& area, Rng& rng, Start& out) {
  const double spacing = CatSpacing(rules) + 4;  // a little more, so that rounding keeps the rule
  const std::size_t n = witness.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  int found = 0;
  bool have = false;
  for (int attempt = 0; attempt < kStartAttempts && found < kStartCandidates; ++attempt) {
    rng.Shuffle(order);
    std::vector<Point> cats = witness;
    bool placed = true;
    BoardState trial = StateOf(cats, ropes, rules);
    for (int m = 0; m < p.moves && placed; ++m) {
      const std::size_t cat = order[static_cast<std::size_t>(m)];
      placed = false;
      for (int tries = 0; tries < 300 && !placed; ++tries) {
        const Point q = Rounded(area.Clamp(Point{static_cast<float>(rng.Between(area.x0, area.x1)),
                                                 static_cast<float>(rng.Between(area.y0, area.y1))}));
        if (Distance(q, witness[cat]) < kMinRope) continue;
        bool clear = true;
        for (std::size_t k = 0; k < n && clear; ++k)
          clear = k == cat || Distance(q, cats[k]) >= spacing;
        if (!clear) continue;
        trial.cats[cat] = BoardPositionOfLevel(q, rules);
        if (!CatReadsClearly(trial, cat)) {
          trial.cats[cat] = BoardPositionOfLevel(cats[cat], rules);
          continue;
        }
        cats[cat] = q, placed = true;
      }
    }
    if (!placed) continue;
    const BoardCollisions low = CountCollisions(cats, ropes, rules, -2);
    const BoardCollisions high = CountCollisions(cats, ropes, rules, 2);
    if (low.ropesInCollision != high.ropesInCollision || low.ropesOnCats != high.ropesOnCats) continue;
    const int c = low.ropesInCollision;
    if (c < p.minCrossings || (p.maxCrossings > 0 && c > p.maxCrossings)) continue;
    const BoardState start = StateOf(cats, ropes, rules);
    if (!ReadingProblems(start).empty()) continue;
    std::vector<Point> solved;
    for (const Point w : witness) solved.push_back(BoardPositionOfLevel(w, rules));
    const MoveBounds bounds = MoveBoundsOf(start, solved);
    // The fewest drags: exactly `moves` when no fewer cats meet every
    // conflict, else at least one less (never one drag from level 10 on).
    const int floor = std::max(p.id >= 10 ? 2 : 1, p.moves - 1);
    if (bounds.upper != p.moves || bounds.lower < floor) continue;
    const int visible = VisibleCrossings(start);
    auto score = [&](bool exact, int seen) {
      return (exact ? 0 : 1000) + (p.crossings > 0 ? std::abs(seen - p.crossings) : seen);
    };
    const bool better = !have || score(bounds.Exact(), visible) < score(out.moves == p.moves, out.visible);
    if (!better) {
      ++found;
      continue;
    }
    if (!HeapThatSolves(start).empty()) continue;
    ++found;
    out = {std::move(cats), c, visible, bounds.lower};
    have = true;
  }
  return have;
}

std::vector<int> Position(Point p) { return {static_cast<int>(p.x), static_cast<int>(p.y)}; }

RecordList<PrizeModel> CopyPrizes(const RecordList<PrizeModel>& list) {
  RecordList<PrizeModel> out;
  for (const auto& r : list) out.push_back(std::make_shared<PrizeModel>(*r));
  return out;
}

// --- reading the parameters -------------------------------------------------------

json ReadJsonFile(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  try {
    return json::parse(in);
  } catch (const std::exception& e) {
    throw std::runtime_error(path.string() + ": " + e.what());
  }
}

template <class T>
T RecordFrom(const json& j, const std::string& where) {
  auto read = JsonMapper::Read<T>(j.dump());
  if (!read) throw std::runtime_error(where + ": " + read.error().message);
  if (!read.value()) throw std::runtime_error(where + ": no record");
  return *read.value();
}

template <class T>
RecordList<T> RecordsFrom(const json& j, const std::string& where) {
  if (!j.is_array()) throw std::runtime_error(where + ": an array is expected");
  RecordList<T> out;
  for (std::size_t i = 0; i < j.size(); ++i)
    out.push_back(std::make_shared<T>(RecordFrom<T>(j[i], where + "[" + std::to_string(i) + "]")));
  return out;
}

const json& Member(const json& j, const char* key, const std::string& where) {
  if (!j.is_object() || !j.contains(key)) throw std::runtime_error(where + ": \"" + key + "\" is missing");
  return j.at(key);
}

LevelParams LevelFrom(const json& j, const std::string& where) {
  LevelParams p;
  try {
    p.id = Member(j, "id", where).get<int>();
    p.cats = j.value("cats", 0);
    p.ropes = j.value("ropes", 0);
    p.minCrossings = j.value("min_crossings", 1);
    p.maxCrossings = j.value("max_crossings", 0);
    p.moves = j.value("moves", 0);
    p.crossings = j.value("crossings", 0);
    p.catKind = j.value("cat_id", 1);
    if (j.contains("layout")) {
      const json& l = j.at("layout");
      for (const auto& c : l.at("start")) p.fixedStart.push_back({c.at(0).get<float>(), c.at(1).get<float>()});
      for (const auto& c : l.at("witness")) p.fixedWitness.push_back({c.at(0).get<float>(), c.at(1).get<float>()});
      for (const auto& r : l.at("ropes")) p.fixedRopes.push_back({r.at(0).get<int>(), r.at(1).get<int>()});
    }
    if (j.contains("time") || j.contains("thresholds")) {
      p.time = Member(j, "time", where).get<int>();
      p.thresholds = Member(j, "thresholds", where).get<std::vector<int>>();
    }
    p.prizesGiven = j.contains("prizes");
    p.prizes = RecordsFrom<PrizeModel>(j.value("prizes", json::array()), where + ".prizes");
    p.dropBoosters = RecordsFrom<PrizeModel>(j.value("drop_boosters", json::array()), where + ".drop_boosters");
    p.seed = Member(j, "seed", where).get<std::uint64_t>();
  } catch (const json::exception& e) {
    throw std::runtime_error(where + ": " + e.what());
  }
  if (!p.fixedStart.empty()) {
    p.cats = static_cast<int>(p.fixedStart.size());
    p.ropes = static_cast<int>(p.fixedRopes.size());
    if (p.fixedWitness.size() != p.fixedStart.size()) throw std::runtime_error(where + ": layout: one witness place per cat");
  } else if (p.moves < 1 || p.moves >= p.cats) {
    throw std::runtime_error(where + ": moves must lie between 1 and the cats less one");
  }
  if (p.cats < 2 || p.ropes < 1) throw std::runtime_error(where + ": cats and ropes out of range");
  if (p.minCrossings < 1) throw std::runtime_error(where + ": a start needs at least one rope in collision");
  if (p.time != 0 && (p.thresholds.empty() || !std::is_sorted(p.thresholds.rbegin(), p.thresholds.rend()) ||
                      p.thresholds.front() > p.time))
    throw std::runtime_error(where + ": thresholds must descend from at most the time capacity");
  return p;
}

std::string PrizeText(const RecordList<PrizeModel>& prizes) {
  static const std::map<std::pair<std::string, int>, std::string> names{
      {{"resources", 1}, "food"},  {{"resources", 2}, "hairbrush"}, {{"resources", 3}, "pill"},
      {{"boosters", 1}, "cut"},    {{"boosters", 2}, "time"},       {{"stars", 1}, "stars"}};
  std::string out;
  for (const auto& p : prizes) {
    auto it = names.find({p->entity_type, p->entity_id});
    std::string name =
        it != names.end() ? it->second : p->entity_type + " " + std::to_string(p->entity_id);
    out += (out.empty() ? "" : ", ") + name + " ×" + std::to_string(p->count);
  }
  return out.empty() ? "—" : out;
}

std::string Table(const GameParams& params, const ConfigDataModel& config, const std::vector<GeneratedLevel>& levels,
                  const Balance& balance) {
  std::ostringstream t;
  t << "# Levels\n\n"
       "Written by `levelgen generate` from the design parameters in `content/levels/` (do not edit by hand;\n"
       "change the parameters and run the tool again). Each level is laid out from its fixed seed: first a\n"
       "crossing-free witness layout (shipped in `assets/Resources/DataDefaults/level_solutions.json`), then\n"
       "the start: the level's `moves` cats taken from their witness places to new ones, kept only when no\n"
       "fewer cats could solve it, it reads clearly (no rope drawn under a cat, no two ropes on top of each\n"
       "other) and no heap of cats solves it. Level 1 keeps the start drawn by hand for its lesson (`layout`\n"
       "in `city_1.json`; its witness is searched under the spacing rule); levels 2 to 4 keep their lessons'\n"
       "timer and prizes. `levelgen verify` plays every witness on the real board and piles the cats to show\n"
       "that a heap does not solve it.\n\n"
       "In collision: ropes in collision at the start, as the board counts them. Thresholds are seconds of\n"
       "time left for three, two and one star; levels 1 to 3 run no timer, level 4 teaches the time booster\n"
       "(its tutorial lets the timer fall to the mean of the last two thresholds). A level's `cat_id` is the\n"
       "kind of the cat a three-star win brings; its prizes are what that kind needs.\n\n"
       "## Cities\n\n"
       "| city | title | levels | stars needed |\n| --- | --- | --- | --- |\n";
  for (std::size_t k = 0; k < params.cities.size(); ++k) {
    const auto& c = params.cities[k];
    t << "| " << c.id << " | " << c.title << " | " << c.levels.front().id << "–" << c.levels.back().id << " | "
      << config.city_models[k]->need_stars << " |\n";
  }
  t << "\n" << BalanceText(params.model, balance);
  t << "\n## Levels\n\n"
       "Moves: the fewest drags that solve the start (the tool proves it: no fewer cats meet every crossing,\n"
       "and the witness takes that many drags). Seen: pairs of ropes drawn crossing. Person and good: the\n"
       "model's median seconds and a good solution's.\n\n"
       "| id | city | kind | cats | ropes | in collision | seen | moves | person, s | good, s | time, s | thresholds, s | 3★ odds | prizes | drop boosters |\n"
       "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |\n";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const GeneratedLevel& g = levels[i];
    const LevelModel& l = *g.level;
    std::string th;
    for (int v : l.time_limit_config) th += (th.empty() ? "" : ", ") + std::to_string(v);
    const bool timed = l.id >= params.model.firstTimedLevel;
    char person[16], good[16], odds[16];
    std::snprintf(person, sizeof person, "%.1f", ModelSeconds(params.model, g.facts));
    std::snprintf(good, sizeof good, "%.1f", GoodSeconds(params.model, g.facts));
    std::snprintf(odds, sizeof odds, "%.2f", i < balance.odds.size() ? balance.odds[i].atLeast[2] : 1.0);
    const std::string moves = g.facts.movesLower == g.facts.movesUpper
                                  ? std::to_string(g.facts.movesLower)
                                  : std::to_string(g.facts.movesLower) + "–" + std::to_string(g.facts.movesUpper);
    t << "| " << l.id << " | " << l.background_id << " | " << l.cat_id << " | " << l.base_cats_spheres_models.size()
      << " | " << l.base_ropes_models.size() << " | " << g.startCrossings << " | " << g.facts.visiblePairs << " | "
      << moves << " | " << (timed ? person : "—") << " | " << (timed ? good : "—") << " | " << l.time_capacity
      << " | " << th << " | " << (timed ? odds : "—") << " | " << PrizeText(l.prizes_models) << " | "
      << PrizeText(l.drop_boosters) << " |\n";
  }
  return t.str();
}

}  // namespace

GameParams LoadParams(const std::string& folder) {
  GameParams g;
  const fs::path dir(folder);
  const fs::path gamePath = dir / "game.json";
  const json game = ReadJsonFile(gamePath);
  const std::string w = gamePath.string();
  try {
    g.configVersion = Member(game, "config_version", w).get<int>();
  } catch (const json::exception& e) {
    throw std::runtime_error(w + ": " + e.what());
  }
  g.resources = RecordsFrom<ResourceConfigModel>(Member(game, "resources", w), w + ": resources");
  g.boosters = RecordsFrom<BoosterConfigModel>(Member(game, "boosters", w), w + ": boosters");
  g.havens = RecordsFrom<ConfigHavenModel>(Member(game, "havens", w), w + ": havens");
  g.cats = RecordsFrom<CatConfigModel>(Member(game, "cats", w), w + ": cats");
  const json& player = Member(game, "player", w);
  g.user = RecordFrom<UserModel>(Member(player, "user", w), w + ": player.user");
  g.core = RecordFrom<UserCoreProgressModel>(Member(player, "core", w), w + ": player.core");
  g.playerCats = RecordFrom<CatsModel>(Member(player, "cats", w), w + ": player.cats");
  g.haven = RecordFrom<UserHavenModel>(Member(player, "haven", w), w + ": player.haven");
  g.playerResources = RecordFrom<ResourcesModel>(Member(player, "resources", w), w + ": player.resources");
  g.playerBoosters = RecordFrom<BoostersModel>(Member(player, "boosters", w), w + ": player.boosters");
  if (game.contains("play_model")) {
    const json& m = game.at("play_model");
    PlayModel& pm = g.model;
    try {
      pm.thinkSeconds = m.value("think_seconds", pm.thinkSeconds);
      pm.thinkSecondsPerPair = m.value("think_seconds_per_pair", pm.thinkSecondsPerPair);
      pm.extraMovesPerPair = m.value("extra_moves_per_pair", pm.extraMovesPerPair);
      pm.moveSeconds = m.value("move_seconds", pm.moveSeconds);
      pm.moveSecondsPerRopePerCat = m.value("move_seconds_per_rope_per_cat", pm.moveSecondsPerRopePerCat);
      pm.spread = m.value("spread", pm.spread);
      pm.threeStarsFirstCity = m.value("three_stars_first_city", pm.threeStarsFirstCity);
      pm.threeStarsLater = m.value("three_stars_later", pm.threeStarsLater);
      pm.twoStars = m.value("two_stars", pm.twoStars);
      pm.oneStar = m.value("one_star", pm.oneStar);
      pm.gateShare = m.value("gate_share", pm.gateShare);
      pm.carelessStars = m.value("careless_stars", pm.carelessStars);
      pm.firstTimedLevel = m.value("first_timed_level", pm.firstTimedLevel);
      pm.firstTwoMoveLevel = m.value("first_two_move_level", pm.firstTwoMoveLevel);
    } catch (const json::exception& e) {
      throw std::runtime_error(w + ": play_model: " + e.what());
    }
    if (!(pm.spread > 0) || !(pm.oneStar > pm.twoStars) || !(pm.moveSeconds > 0))
      throw std::runtime_error(w + ": play_model: the odds must fall from one star to two, and times be positive");
  }

  const std::regex cityFile(R"(city_(\d+)\.json)");
  std::vector<fs::path> cityPaths;
  for (const auto& e : fs::directory_iterator(dir))
    if (std::regex_match(e.path().filename().string(), cityFile)) cityPaths.push_back(e.path());
  for (const auto& path : cityPaths) {
    const json j = ReadJsonFile(path);
    const std::string where = path.string();
    const json& city = Member(j, "city", where);
    CityParams c;
    try {
      c.id = Member(city, "id", where).get<int>();
      c.title = Member(city, "title", where).get<std::string>();
      c.needStars = city.value("need_stars", -1);
    } catch (const json::exception& e) {
      throw std::runtime_error(where + ": " + e.what());
    }
    const json& levels = Member(j, "levels", where);
    for (std::size_t i = 0; i < levels.size(); ++i) {
      c.levels.push_back(LevelFrom(levels[i], where + ": levels[" + std::to_string(i) + "]"));
      c.levels.back().city = c.id;
    }
    g.cities.push_back(std::move(c));
  }
  std::sort(g.cities.begin(), g.cities.end(), [](const CityParams& a, const CityParams& b) { return a.id < b.id; });
  // The map shows a city as LEVELS_COUNT_IN_CITY consecutive levels; ids run from 1 over the whole game.
  const int perCity = CatsConfig::Map::LEVELS_COUNT_IN_CITY;
  for (std::size_t k = 0; k < g.cities.size(); ++k) {
    const CityParams& c = g.cities[k];
    if (c.id != static_cast<int>(k) + 1) throw std::runtime_error("city ids must run 1, 2, …: found " + std::to_string(c.id));
    if (static_cast<int>(c.levels.size()) != perCity)
      throw std::runtime_error("city " + std::to_string(c.id) + " must list " + std::to_string(perCity) + " levels");
    for (int i = 0; i < perCity; ++i)
      if (c.levels[static_cast<std::size_t>(i)].id != perCity * (c.id - 1) + i + 1)
        throw std::runtime_error("city " + std::to_string(c.id) + ": level " + std::to_string(i + 1) +
                                 " has id " + std::to_string(c.levels[static_cast<std::size_t>(i)].id));
  }
  if (g.cities.empty()) throw std::runtime_error(folder + ": no city_<k>.json");
  return g;
}

GeneratedLevel GenerateLevel(const LevelParams& p, const BoardRules& rules, const PlayModel& model) {
  if (p.ropes > rules.needRopesCount || p.ropes * 2 > p.cats * rules.maxRopesOnCatDot)
    throw std::runtime_error("level " + std::to_string(p.id) + ": more ropes than the board builds or the cats hold");
  Rng rng{p.seed};
  const Area area(rules);
  GeneratedLevel g;
  std::vector<Rope> ropes;
  Start start;
  if (!p.fixedStart.empty()) {
    // Drawn by hand: the start and the ropes are kept as they are. The witness
    // is the given one when a drag of each cat reaches it under the spacing
    // rule, else the fewest-cats solution the search finds.
    ropes = p.fixedRopes;
    start.cats = p.fixedStart;
    const BoardState s = StateOf(start.cats, ropes, rules);
    std::vector<Point> solved;
    for (const Point w : p.fixedWitness) solved.push_back(BoardPositionOfLevel(w, rules));
    if (OrderOfMoves(s, solved).complete) {
      g.witness = p.fixedWitness;
    } else {
      for (const Point b : SearchSolution(s, p.cats - 1, static_cast<float>(kWitnessClearance / 2)))
        g.witness.push_back(BoardPositionOfLevel(b, rules));  // the flip is its own inverse
    }
    if (g.witness.empty()) throw std::runtime_error("level " + std::to_string(p.id) + ": no solution found for its layout");
    start.crossings = CountRopesInCollision(s);
    start.visible = VisibleCrossings(s);
  }
  for (g.attempts = 1; g.witness.empty() && g.attempts <= kWitnessAttempts; ++g.attempts) {
    double spacing = 0;
    std::vector<Point> pts = WitnessPoints(p.cats, area, rng, spacing);
    if (MinSpacing(pts) < kMinRope) continue;
    if (!LayRopes(pts, p.ropes, rules, 1.8 * spacing, rng, ropes)) continue;
    if (!Tangle(p, pts, ropes, rules, area, rng, start)) continue;
    g.witness = std::move(pts);
    break;
  }
  if (g.witness.empty())
    throw std::runtime_error("level " + std::to_string(p.id) + ": no layout with " + std::to_string(p.cats) +
                             " cats and " + std::to_string(p.ropes) + " ropes fits its parameters");
  auto level = std::make_shared<LevelModel>();
  level->id = p.id;
  for (const Point& c : start.cats) {
    auto sphere = std::make_shared<BaseCatSphereModel>();
    sphere->position = Position(c);
    level->base_cats_spheres_models.push_back(sphere);
  }
  for (auto [a, b] : ropes) {
    auto rope = std::make_shared<BaseRopeModel>();
    rope->from_to = {a, b};
    level->base_ropes_models.push_back(rope);
  }
  level->prizes_models = CopyPrizes(p.prizes);
  level->drop_boosters = CopyPrizes(p.dropBoosters);
  level->cat_id = p.catKind;
  g.level = level;
  g.startCrossings = start.crossings;
  g.facts = FactsOf(*level, g.witness, p.city, rules);
  // The tutorial levels keep the timer their lessons need; the others take
  // the balance model's.
  const Timing timing = p.time > 0 ? Timing{p.time, p.thresholds} : ChooseTiming(model, g.facts);
  level->time_capacity = timing.capacity;
  level->time_limit_config = timing.thresholds;
  return g;
}

std::vector<std::string> CheckLimits(const LevelModel& level, const std::vector<Point>& witness,
                                     const BoardRules& rules) {
  std::vector<std::string> problems;
  auto fail = [&](const std::string& what) { problems.push_back("level " + std::to_string(level.id) + ": " + what); };
  std::vector<Point> cats;
  for (std::size_t i = 0; i < level.base_cats_spheres_models.size(); ++i) {
    const auto& s = level.base_cats_spheres_models[i];
    if (!s || s->position.size() != 2) {
      fail("cat " + std::to_string(i) + " has no position (x, y)");
      return problems;
    }
    cats.push_back({static_cast<float>(s->position[0]), static_cast<float>(s->position[1])});
  }
  const int n = static_cast<int>(cats.size());
  if (n < 2) fail("fewer than two cats");
  if (static_cast<int>(witness.size()) != n) {
    fail("the witness has " + std::to_string(witness.size()) + " positions for " + std::to_string(n) + " cats");
    return problems;
  }
  // Every layout keeps the spacing a drop keeps.
  const double minGap = CatSpacing(rules);
  const std::vector<Point>* layouts[] = {&cats, &witness};
  for (const auto* layout : layouts) {
    const char* name = layout == &cats ? "start" : "witness";
    for (int i = 0; i < n; ++i)
      if (!InsideDragBounds(BoardPositionOfLevel((*layout)[i], rules), rules, static_cast<float>(kEdge / 2)))
        fail(std::string(name) + ": cat " + std::to_string(i) + " outside the board margins");
    if (n >= 2 && MinSpacing(*layout) < minGap) fail(std::string(name) + ": two cats overlap or stand closer than a drop allows");
  }
  std::vector<Rope> ropes;
  std::set<std::pair<int, int>> pairs;
  std::vector<int> degree(static_cast<std::size_t>(n), 0);
  for (std::size_t i = 0; i < level.base_ropes_models.size(); ++i) {
    const auto& r = level.base_ropes_models[i];
    const std::string which = "rope " + std::to_string(i);
    if (!r || r->from_to.size() != 2) {
      fail(which + " does not name two cats");
      continue;
    }
    const int a = r->from_to[0], b = r->from_to[1];
    if (a < 0 || b < 0 || a >= n || b >= n) {
      fail(which + " names a cat that does not exist");
      continue;
    }
    if (a == b) fail(which + " joins a cat to itself");
    if (!pairs.insert({std::min(a, b), std::max(a, b)}).second) fail(which + " joins two cats joined already");
    ++degree[a];
    ++degree[b];
    ropes.push_back({a, b});
  }
  if (static_cast<int>(ropes.size()) > rules.needRopesCount) fail("more ropes than the board builds");
  for (int i = 0; i < n; ++i)
    if (degree[i] > rules.maxRopesOnCatDot) fail("cat " + std::to_string(i) + " holds too many ropes");
  if (problems.empty()) {
    if (CountCollisions(witness, ropes, rules, kWitnessClearance / 4).ropesInCollision != 0)
      fail("the witness has a rope within reach of another rope or a cat");
    if (CountCollisions(cats, ropes, rules, -2).ropesInCollision == 0) fail("the start has no crossing");
    const BoardState start = StateOf(cats, ropes, rules);
    for (const auto& why : ReadingProblems(start)) fail("the start reads badly: " + why);
    std::vector<Point> solved;
    for (const Point w : witness) solved.push_back(BoardPositionOfLevel(w, rules));
    if (!OrderOfMoves(start, solved).complete)
      fail("the witness cannot be reached by dragging each cat once under the spacing rule");
    if (const std::string heap = HeapThatSolves(start); !heap.empty()) fail(heap);
  }
  return problems;
}

std::string SolutionsText(const std::vector<GeneratedLevel>& levels) {
  std::string out = "{\"levels\": [\n";
  for (std::size_t i = 0; i < levels.size(); ++i) {
    out += "  {\"id\": " + std::to_string(levels[i].level->id) + ", \"positions\": [";
    for (std::size_t k = 0; k < levels[i].witness.size(); ++k) {
      const auto p = Position(levels[i].witness[k]);
      out += (k ? ", [" : "[") + std::to_string(p[0]) + ", " + std::to_string(p[1]) + "]";
    }
    out += i + 1 < levels.size() ? "]},\n" : "]}\n";
  }
  return out + "]}\n";
}

std::map<int, std::vector<Point>> ReadSolutions(const std::string& text) {
  std::map<int, std::vector<Point>> out;
  const json j = json::parse(text);
  for (const auto& level : j.at("levels")) {
    std::vector<Point> pts;
    for (const auto& p : level.at("positions")) pts.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
    out[level.at("id").get<int>()] = std::move(pts);
  }
  return out;
}

BoardRules ShippedRules() {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  return CoreGameController::MakeShippedBoard(runner.scene())->rules();
}

BoardState StateOf(const std::vector<Point>& cats, const std::vector<Rope>& ropes, const BoardRules& rules) {
  // A generated layout keeps the board's limits, so the board builds every one of its ropes.
  return MakeBoardState(cats, ropes, rules);
}

Generated GenerateAll(const GameParams& params, const Progress& progress) {
  const BoardRules rules = ShippedRules();
  Generated g;
  ConfigDataModel& c = g.config;
  c.config_version = params.configVersion;
  c.resources_models = params.resources;
  c.boosters_models = params.boosters;
  c.haven_models = params.havens;
  c.cats_models = params.cats;
  for (const auto& city : params.cities) {
    auto model = std::make_shared<CityModel>();
    model->id = city.id;
    model->title = city.title;
    model->need_stars = city.needStars;
    model->levels_ids.clear();
    for (const auto& lp : city.levels) {
      model->levels_ids.push_back(lp.id);
      GeneratedLevel level = GenerateLevel(lp, rules, params.model);
      level.level->background_id = city.id;
      // Unless the parameters give them, a level's prizes are what its cat needs.
      if (!lp.prizesGiven && lp.id >= CatsConfig::Core::MIN_LEVEL_FOR_REWARDS)
        for (const auto& kind : params.cats)
          if (kind && kind->cat_id == lp.catKind)
            for (const auto& need : kind->cat_requirements_models)
              if (need && need->resource_count > 0)
                level.level->prizes_models.push_back(std::make_shared<PrizeModel>(
                    PrizeModel{CatsConfig::PrizeTypes::PRIZE_TYPE_RESOURCES, need->resource_id, need->resource_count}));
      for (const auto& problem : CheckLimits(*level.level, level.witness, rules)) throw std::runtime_error(problem);
      if (progress) {
        std::ostringstream line;
        line << "level " << lp.id << " (city " << city.id << "): " << lp.cats << " cats, " << lp.ropes
             << " ropes, start " << level.startCrossings << " in collision, " << level.facts.visiblePairs << " crossings seen, fewest drags " << level.facts.movesLower << (level.facts.movesUpper != level.facts.movesLower ? "–" + std::to_string(level.facts.movesUpper) : std::string()) << ", layout " << level.attempts;
        progress(line.str());
      }
      c.levels_models.push_back(level.level);
      g.levels.push_back(std::move(level));
    }
    c.city_models.push_back(model);
  }
  // The gates the model chooses, then its promises checked on the whole file.
  std::vector<LevelFacts> facts;
  for (const auto& l : g.levels) facts.push_back(l.facts);
  const std::vector<int> gates = ChooseGates(params.model, c, facts, params.playerResources);
  for (std::size_t k = 0; k < c.city_models.size() && k < params.cities.size(); ++k)
    c.city_models[k]->need_stars = params.cities[k].needStars >= 0 ? params.cities[k].needStars : gates[k];
  g.balance = BalanceOf(params.model, c, facts, params.playerResources);
  if (!g.balance.problems.empty()) throw std::runtime_error("balance: " + g.balance.problems.front());
  g.files["config_data.txt"] = JsonMapper::Write(c);
  g.files["user_data.txt"] = JsonMapper::Write(params.user);
  g.files["core_data.txt"] = JsonMapper::Write(params.core);
  g.files["cat_data.txt"] = JsonMapper::Write(params.playerCats);
  g.files["haven_data.txt"] = JsonMapper::Write(params.haven);
  g.files["resources_data.txt"] = JsonMapper::Write(params.playerResources);
  g.files["boosters_data.txt"] = JsonMapper::Write(params.playerBoosters);
  g.files["level_solutions.json"] = SolutionsText(g.levels);
  g.table = Table(params, c, g.levels, g.balance);
  g.chart = BalanceChart(params.model, c, g.balance);
  g.shelterChart = ShelterChart(g.balance);
  return g;
}

BalanceReport BalanceTexts(const GameParams& params, const std::string& configText, const std::string& solutionsText) {
  BalanceReport r;
  auto read = JsonMapper::Read<ConfigDataModel>(configText);
  if (!read || !read.value()) {
    r.problems.push_back(read ? "the configuration text is empty" : "configuration: " + read.error().message);
    return r;
  }
  const ConfigDataModel& config = *read.value();
  const auto solutions = ReadSolutions(solutionsText);
  const BoardRules rules = ShippedRules();
  std::vector<LevelFacts> facts;
  for (const auto& city : config.city_models)
    for (int id : city->levels_ids)
      for (const auto& level : config.levels_models) {
        if (!level || level->id != id) continue;
        auto it = solutions.find(id);
        if (it == solutions.end()) r.problems.push_back("level " + std::to_string(id) + ": no witness layout");
        facts.push_back(FactsOf(*level, it != solutions.end() ? it->second : std::vector<Point>{}, city->id, rules));
      }
  r.balance = BalanceOf(params.model, config, facts, params.playerResources);
  r.text = BalanceText(params.model, r.balance);
  r.problems.insert(r.problems.end(), r.balance.problems.begin(), r.balance.problems.end());
  return r;
}

void WriteGenerated(const Generated& g, const std::string& outFolder, const std::string& docsFile) {
  auto write = [](const fs::path& path, const std::string& text) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) throw std::runtime_error(path.string() + ": cannot be written");
  };
  for (const auto& [name, text] : g.files) write(fs::path(outFolder) / name, text);
  if (!docsFile.empty()) {
    write(docsFile, g.table);
    write(fs::path(docsFile).parent_path() / "levels_balance.svg", g.chart);
    write(fs::path(docsFile).parent_path() / "levels_shelter.svg", g.shelterChart);
  }
}

}  // namespace levelgen
