// The level tool: its levels on the real board, its reproducible output, the
// board limits every shipped level keeps, and the shipped default texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "game/data/JsonMapper.h"
#include "generate.h"
#include "measure.h"
#include "verify.h"

namespace fs = std::filesystem;
using namespace levelgen;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons below rely
// on. A file that cannot be opened gives an empty string, not an exception.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The result refers into `g`, so the parameters must outlive it; do not pass a temporary. An
// unknown id throws, which fails the calling test.
const LevelParams& ParamsOf(const GameParams& g, int id) {
  for (const auto& c : g.cities)
    for (const auto& l : c.levels)
      if (l.id == id) return l;
  throw std::runtime_error("no level " + std::to_string(id));
}

// Keeps the cats in record order, so index k means the same cat here, in a witness and in a rope's
// `from_to`.
std::vector<Point> StartOf(const LevelModel& level) {
  std::vector<Point> out;
  for (const auto& s : level.base_cats_spheres_models) out.push_back({float(s->position[0]), float(s->position[1])});
  return out;
}

// Fills in the id, the cats as [x, y] and the ropes as pairs of cat indices; the other fields keep
// the model's defaults. Nothing is checked, so a test can build a level that breaks the limits on
// purpose.
std::shared_ptr<LevelModel> Level(std::vector<std::vector<int>> cats, std::vector<std::vector<int>> ropes) {
  auto level = std::make_shared<LevelModel>();
  level->id = 7;
  for (auto& c : cats) {
    level->base_cats_spheres_models.push_back(std::make_shared<BaseCatSphereModel>());
    level->base_cats_spheres_models.back()->position = c;
  }
  for (auto& r : ropes) {
    level->base_ropes_models.push_back(std::make_shared<BaseRopeModel>());
    level->base_ropes_models.back()->from_to = r;
  }
  return level;
}

// Clears the folder before and after use, so leftovers of an earlier run cannot enter a
// comparison. The process id keeps parallel runs apart, and the destructor also runs when an
// ASSERT leaves the test early. The folder is named here but not created.
struct TempDir {
  fs::path path;
  explicit TempDir(const std::string& name) : path(fs::temp_directory_path() / (name + std::to_string(::getpid()))) {
    fs::remove_all(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

// --- on the board ------------------------------------------------------------------

// The first lesson and the last level, generated afresh and played on the real
// board: the start is tangled, the witness solves it with a drop.
TEST(LevelgenBoard, TheWitnessSolvesTheBoardAndTheStartDoesNot) {
  const GameParams params = LoadParams(KP_LEVEL_PARAMS);
  BoardHarness harness;
  for (int id : {1, 150}) {
    const GeneratedLevel g = GenerateLevel(ParamsOf(params, id), ShippedRules());
    const LevelCheck check = harness.Check(*g.level, g.witness);
    EXPECT_TRUE(check.ok) << "level " << id << ": " << check.problem;
    // Compares the ropes the board built with the ropes in the record, so a rope lost on the way
    // to the board is noticed even if the witness still solves it.
    EXPECT_EQ(check.ropesBuilt, static_cast<int>(g.level->base_ropes_models.size()));
    // The generator's own collision count must agree with the one the board reports for the same
    // start.
    EXPECT_EQ(check.startCollisions, g.startCrossings) << "level " << id;
  }
  // The first lesson has a single crossing: two ropes in collision.
  EXPECT_EQ(GenerateLevel(ParamsOf(params, 1), ShippedRules()).startCrossings, 2);
}

// The verifier must refuse a witness that does not solve the board, and one it
// cannot drag a cat to.
TEST(LevelgenBoard, AWrongWitnessIsRefused) {
  const GameParams params = LoadParams(KP_LEVEL_PARAMS);
  const GeneratedLevel g = GenerateLevel(ParamsOf(params, 40), ShippedRules());
  // Cat 0 alone is moved, so the rest of the witness stays good. Its new x of 20 is below the
  // bound of 96, which is the left margin 24 plus half a cat dot, 72.
  std::vector<Point> outside = g.witness;
  outside[0].x = 20;  // left of the drag bounds
  const struct {
    const char* what;
    std::vector<Point> witness;
    const char* problem;
  } cases[] = {
      {"the start itself", StartOf(*g.level), "ropes in collision after the last drop"},
      {"a cat beyond the margins", outside, "could not be dragged"},
  };
  for (const auto& c : cases) {
    // A fresh harness for each case, so the board state left by a refused witness cannot affect
    // the next one.
    BoardHarness harness;
    const LevelCheck check = harness.Check(*g.level, c.witness);
    EXPECT_FALSE(check.ok) << c.what;
    // The text must match as well: a refusal for some other reason would not show that this case
    // is detected.
    EXPECT_NE(check.problem.find(c.problem), std::string::npos) << c.what << ": " << check.problem;
  }
}

// The heap on the real board: every cat dragged through its drag handler to
// a heap point lands where the board core's pile puts it (the round and
// the tool share the spacing rule), no drop brings two cats closer than the
// spacing, and no shipped level is won that way. A level whose four cats make
// a clean ring when piled is won, and the harness says so.
TEST(LevelgenBoard, APileOfCatsWinsNoShippedLevel) {
  const fs::path dir(KP_DATA_DEFAULTS);
  auto read = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt"));
  ASSERT_TRUE(read && read.value());
  BoardHarness harness;
  const BoardRules& rules = harness.board().rules();
  int refused = 0;
  for (const auto& level : read.value()->levels_models) {
    SCOPED_TRACE("level " + std::to_string(level->id));
    const LevelCheck heap = harness.CheckHeap(*level);
    EXPECT_TRUE(heap.ok) << heap.problem;
    refused += heap.ok;
    // After the last pile (at the last cat's start, last cat first) the board
    // stands where the core's pile puts it.
    const BoardState start = MakeBoardState(*level, rules);
    std::vector<std::size_t> order(start.cats.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = order.size() - 1 - k;
    const Heap pure = PileCats(start, HeapPoints(start).back().second, order);
    ASSERT_EQ(pure.board.cats.size(), harness.board().state().cats.size());
    for (std::size_t k = 0; k < order.size(); ++k)
      EXPECT_LT(engine::Vec2::Distance(pure.board.cats[k], harness.board().state().cats[k]), 0.05f) << "cat " << k;
  }
  EXPECT_EQ(refused, 150);
  const auto ring = Level({{200, 400}, {500, 400}, {500, 800}, {200, 800}}, {{0, 1}, {1, 2}, {2, 3}, {3, 0}});
  std::swap(ring->base_cats_spheres_models[0], ring->base_cats_spheres_models[1]);
  EXPECT_FALSE(HeapThatSolves(MakeBoardState(*ring, rules)).empty());
  EXPECT_FALSE(harness.CheckHeap(*ring).ok);
}

// --- the limits ------------------------------------------------------------------

TEST(LevelgenLimits, TheLimitCheckFindsEachFault) {
  // A generated level keeps every limit; each case below breaks one.
  const GeneratedLevel g = GenerateLevel(ParamsOf(LoadParams(KP_LEVEL_PARAMS), 12), ShippedRules());
  ASSERT_TRUE(CheckLimits(*g.level, g.witness, ShippedRules()).empty());
  const std::vector<Point> start = StartOf(*g.level), witness = g.witness;
  std::vector<std::vector<int>> cats, ropes;
  for (const Point p : start) cats.push_back({int(p.x), int(p.y)});
  for (const auto& r : g.level->base_ropes_models) ropes.push_back(r->from_to);
  auto with = [&](auto change) {
    auto c = cats;
    auto r = ropes;
    change(c, r);
    return Level(c, r);
  };
  // Cat 0 on the middle of a rope that is not its own, with room around it.
  std::size_t far = 0;
  for (std::size_t i = 0; i < ropes.size(); ++i)
    if (ropes[i][0] != 0 && ropes[i][1] != 0) far = i;
  const Point mid = (start[std::size_t(ropes[far][0])] + start[std::size_t(ropes[far][1])]) * 0.5f;

  const std::vector<std::vector<int>> square{{200, 400}, {500, 400}, {500, 800}, {200, 800}};
  const std::vector<std::vector<int>> ring{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  auto bowTie = square;
  std::swap(bowTie[0], bowTie[1]);  // the two diagonals cross; four cats in a heap make a clean ring
  const auto star = Level({{360, 620}, {150, 300}, {570, 300}, {150, 940}, {570, 940}, {360, 300}},
                          {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
  const auto asOne = Level({{150, 400}, {590, 400}, {450, 430}}, {{0, 1}, {0, 2}});
  const struct {
    const char* what;
    std::shared_ptr<LevelModel> level;
    std::vector<Point> witness;
    const char* problem;
  } cases[] = {
      {"self rope", with([](auto&, auto& r) { r[1] = {r[1][0], r[1][0]}; }), witness, "itself"},
      {"twice joined", with([](auto&, auto& r) { r.push_back({r[0][1], r[0][0]}); }), witness, "joined already"},
      {"missing cat", with([&](auto&, auto& r) { r[0][1] = int(cats.size()); }), witness, "does not exist"},
      {"five ropes on a cat", star, StartOf(*star), "too many ropes"},
      {"outside", with([](auto& c, auto&) { c[2][0] = 650; }), witness, "outside the board margins"},
      {"cats closer than a drop allows", with([&](auto& c, auto&) { c[1] = {c[0][0] + 120, c[0][1]}; }), witness,
       "two cats overlap or stand closer"},
      {"a rope under a cat", with([&](auto& c, auto&) { c[0] = {int(mid.x), int(mid.y)}; }), witness, "runs under cat"},
      {"two ropes leaving a cat as one", asOne, StartOf(*asOne), "leave cat 0 almost as one"},
      {"untangled start", Level([&] {
         std::vector<std::vector<int>> w;
         for (const Point p : witness) w.push_back({int(p.x), int(p.y)});
         return w;
       }(), ropes), witness, "no crossing"},
      {"crossing witness", g.level, start, "within reach"},
      {"a heap solves it", Level(bowTie, ring), StartOf(*Level(square, ring)), "a heap at"},
  };
  for (const auto& c : cases) {
    std::string all;
    for (const auto& p : CheckLimits(*c.level, c.witness, ShippedRules())) all += p + "; ";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ": " << all;
  }
}

// Every shipped level, checked directly against the board's numbers.
TEST(LevelgenLimits, EveryShippedLevelFitsTheBoard) {
  const fs::path dir(KP_DATA_DEFAULTS);
  auto read = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt"));
  ASSERT_TRUE(read && read.value());
  const ConfigDataModel& config = *read.value();
  const auto solutions = ReadSolutions(ReadText(dir / "level_solutions.json"));

  ASSERT_EQ(config.levels_models.size(), 150u);
  ASSERT_EQ(config.city_models.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    std::vector<int> ids;
    for (int i = 1; i <= 30; ++i) ids.push_back(30 * static_cast<int>(k) + i);
    EXPECT_EQ(config.city_models[k]->levels_ids, ids);
  }
  std::map<int, double> catsPerCity;
  for (std::size_t i = 0; i < config.levels_models.size(); ++i) {
    const LevelModel& l = *config.levels_models[i];
    SCOPED_TRACE("level " + std::to_string(l.id));
    ASSERT_EQ(l.id, static_cast<int>(i) + 1);
    const std::size_t n = l.base_cats_spheres_models.size();
    ASSERT_TRUE(solutions.count(l.id));
    ASSERT_EQ(solutions.at(l.id).size(), n);
    const double gap = 124;  // the spacing a drop keeps: the rope shortening 110 and one rope height 14
    for (const auto& layout : {StartOf(l), solutions.at(l.id)}) {
      for (const Point& p : layout) {
        // Strictly inside the drag bounds: x in (96, 624), y in (282, 968) in level space.
        EXPECT_GT(p.x, 96 + 4);
        EXPECT_LT(p.x, 624 - 4);
        EXPECT_GT(p.y, 282 + 4);
        EXPECT_LT(p.y, 968 - 4);
      }
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) EXPECT_GE(Point::Distance(layout[a], layout[b]), gap + 4);
    }
    std::set<std::pair<int, int>> pairs;
    std::map<int, int> degree;
    for (const auto& r : l.base_ropes_models) {
      ASSERT_EQ(r->from_to.size(), 2u);
      const int a = r->from_to[0], b = r->from_to[1];
      EXPECT_NE(a, b);
      EXPECT_TRUE(a >= 0 && b >= 0 && a < int(n) && b < int(n));
      EXPECT_TRUE(pairs.insert({std::min(a, b), std::max(a, b)}).second);
      ++degree[a];
      ++degree[b];
    }
    for (auto [cat, d] : degree) EXPECT_LE(d, 4) << "cat " << cat;
    EXPECT_LE(l.base_ropes_models.size(), 40u);
    EXPECT_EQ(degree.size(), n) << "every cat holds a rope";

    ASSERT_EQ(l.time_limit_config.size(), 3u);
    EXPECT_GT(l.time_limit_config[0], l.time_limit_config[1]);
    EXPECT_GT(l.time_limit_config[1], 0);
    EXPECT_EQ(l.time_limit_config[2], 0);
    EXPECT_LT(l.time_limit_config[0], l.time_capacity);
    EXPECT_EQ(l.prizes_models.empty(), l.id < 4);
    for (const auto& p : l.prizes_models) {
      EXPECT_EQ(p->entity_type, "resources");
      EXPECT_TRUE(p->entity_id >= 1 && p->entity_id <= 3 && p->count >= 1 && p->count <= 3);
    }
    for (const auto& p : l.drop_boosters) {
      EXPECT_EQ(p->entity_type, "boosters");
      EXPECT_TRUE((p->entity_id == 1 || p->entity_id == 2) && p->count == 1);
    }
    catsPerCity[(l.id - 1) / 30] += static_cast<double>(n) / 30;
  }
  const LevelModel& first = *config.levels_models[0];
  EXPECT_TRUE(first.base_cats_spheres_models.size() == 3 || first.base_cats_spheres_models.size() == 4);
  // The time tutorial brings the timer to the mean of the last two thresholds: some time must be left.
  const auto& t4 = config.levels_models[3]->time_limit_config;
  EXPECT_GT((t4[1] + t4[2]) / 2, 0);
  for (int k = 1; k < 5; ++k) EXPECT_GT(catsPerCity[k], catsPerCity[k - 1]) << "city " << k + 1;
  EXPECT_EQ(config.levels_models.back()->base_cats_spheres_models.size(), 15u);
}

// --- the balance ------------------------------------------------------------------------

// The shipped file against the model's promises: a good solution meets three
// stars on most levels while a person's median does on fewer (the window asks
// for a good solution), two stars almost everywhere, every gate above a
// careless player's stars and within a player's with three stars everywhere,
// no level from 10 on solved by one drag, the shelter never turning a cat
// away nor leaving one short; the tutorial levels keep the timer their
// lessons need.
TEST(LevelgenBalance, TheShippedFileKeepsTheModelsPromises) {
  const fs::path dir(KP_DATA_DEFAULTS);
  const GameParams params = LoadParams(KP_LEVEL_PARAMS);
  const BalanceReport report =
      BalanceTexts(params, ReadText(dir / "config_data.txt"), ReadText(dir / "level_solutions.json"));
  for (const auto& p : report.problems) ADD_FAILURE() << p;
  ASSERT_EQ(report.balance.cities.size(), 5u);
  for (const auto& c : report.balance.cities) {
    SCOPED_TRACE("city " + std::to_string(c.id));
    if (c.id == 1) {
      EXPECT_GE(c.threeStarLevels, 4 + 0.5 * 26);  // the four lessons pay three stars
    } else {
      EXPECT_GE(c.threeStarLevels, 8);
      EXPECT_LE(c.threeStarLevels, 18);
      const auto& before = report.balance.cities[static_cast<std::size_t>(c.id - 2)];
      EXPECT_GT(c.needStars, before.carelessTotal);
      // Near what the model's player holds after a first pass: on or a few
      // replays (each a star and a cat's points) beyond it.
      EXPECT_GE(c.needStars, 0.9 * before.total);
      EXPECT_LE(c.needStars, before.total + 80);
      EXPECT_LE(c.needStars, before.perfectTotal);
    }
    EXPECT_GE(c.twoStarLevels, 28.5);
    EXPECT_EQ(c.turnedAway, 0);
    EXPECT_EQ(c.shortLevels, 0);
  }
  for (std::size_t i = 0; i < report.balance.facts.size(); ++i) {
    const LevelFacts& f = report.balance.facts[i];
    if (f.id >= 10) {
      EXPECT_GE(f.movesLower, 2) << "level " << f.id;
    }
    if (f.id >= 5) {
      EXPECT_LT(report.balance.odds[i].atLeast[2], report.balance.odds[i].goodThree) << "level " << f.id;
    }
  }
  auto read = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt"));
  ASSERT_TRUE(read && read.value());
  for (int id = 1; id <= 4; ++id) {
    const LevelModel& l = *read.value()->levels_models[static_cast<std::size_t>(id - 1)];
    EXPECT_EQ(l.time_capacity, 60) << "level " << id;
    EXPECT_EQ(l.time_limit_config, std::vector<int>({42, 24, 0})) << "level " << id;
  }
}

// A file that breaks a promise is told: a gate above the model's stars, one a
// careless player reaches, and a three-star window too tight for the model.
TEST(LevelgenBalance, ABrokenPromiseIsReported) {
  const fs::path dir(KP_DATA_DEFAULTS);
  const GameParams params = LoadParams(KP_LEVEL_PARAMS);
  const std::string solutions = ReadText(dir / "level_solutions.json");
  const struct {
    const char* what;
    int city2Gate;
    int level40ThreeStars;  // 0: as shipped
    const char* problem;
  } cases[] = {
      {"a gate above every player", 2000, 0, "city 2: its gate 2000 is above"},
      {"a gate a careless player reaches", 40, 0, "city 2: a careless player reaches"},
      {"a tight three-star window", 0, 40, "level 40: a good solution meets three stars at odds"},
  };
  for (const auto& c : cases) {
    auto config = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt")).value();
    if (c.city2Gate) config->city_models[1]->need_stars = c.city2Gate;
    if (c.level40ThreeStars) config->levels_models[39]->time_limit_config[0] = c.level40ThreeStars;
    std::string all;
    for (const auto& p : BalanceTexts(params, JsonMapper::Write(*config), solutions).problems) all += p + "; ";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ": " << all;
  }
}

// --- reproducible output ------------------------------------------------------------

// A run gives the bytes of the shipped files, which an earlier run of the
// tool (another process) wrote: generation repeats byte for byte.
TEST(LevelgenOutput, EveryRunWritesTheSameBytesAsTheShippedFiles) {
  TempDir a("levelgen_a_");
  WriteGenerated(GenerateAll(LoadParams(KP_LEVEL_PARAMS)), (a.path / "out").string(), (a.path / "levels.md").string());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a.path / "out")) names.push_back(e.path().filename().string());
  EXPECT_EQ(names.size(), 8u);
  for (const auto& name : names) {
    const std::string first = ReadText(a.path / "out" / name);
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, ReadText(fs::path(KP_DATA_DEFAULTS) / name)) << name << " is not up to date: run levelgen generate";
  }
  EXPECT_EQ(ReadText(a.path / "levels.md"), ReadText(KP_LEVELS_DOC)) << "docs/levels.md is not up to date";
  const fs::path docs = fs::path(KP_LEVELS_DOC).parent_path();
  for (const char* chart : {"levels_balance.svg", "levels_shelter.svg"})
    EXPECT_EQ(ReadText(a.path / chart), ReadText(docs / chart)) << "docs/" << chart << " is not up to date";
}

// --- the shipped default texts --------------------------------------------------------

template <class T>
T ReadsBackExactly(const std::string& base) {
  const std::string text = ReadText(fs::path(KP_DATA_DEFAULTS) / (base + ".txt"));
  auto read = JsonMapper::Read<T>(text);
  EXPECT_TRUE(read) << base << ": " << (read ? "" : read.error().message);
  // ASSERT macros need a function returning void, so the failure is recorded by hand and an empty
  // record returned. The caller's checks then run on default values instead of a null pointer.
  if (!read || !read.value()) {
    ADD_FAILURE() << base << " holds no record";
    return T{};
  }
  // Reading and writing again must give the same text, so whatever the record drops, reorders or
  // formats differently fails here.
  EXPECT_EQ(JsonMapper::Write(*read.value()), text) << base << " is not in the record's own JSON form";
  return *read.value();
}

TEST(LevelgenDefaults, EveryShippedTextIsItsRecordAndANewPlayersState) {
  const auto user = ReadsBackExactly<UserModel>("user_data");
  EXPECT_TRUE(user.is_first_run && user.is_comics_active && user.sound_active);
  EXPECT_FALSE(user.tutorial_completed || user.is_policy_accepted || user.resource_given);
  EXPECT_EQ(user.haven_enter_count, 0);
  EXPECT_EQ(user.device_id, "");

  const auto core = ReadsBackExactly<UserCoreProgressModel>("core_data");
  EXPECT_TRUE(core.level_progress.empty());
  EXPECT_EQ(std::vector<int>({core.max_level, core.active_level, core.free_stars, core.active_city_id, core.opened_city}),
            std::vector<int>({1, 1, 0, 1, 1}));

  EXPECT_TRUE(ReadsBackExactly<CatsModel>("cat_data").cats.empty());
  const auto haven = ReadsBackExactly<UserHavenModel>("haven_data");
  EXPECT_EQ(haven.level, 1);
  EXPECT_EQ(haven.cats_saved_on_level + haven.add_slots, 0);

  std::set<int> resources, boosters;
  for (const auto& r : ReadsBackExactly<ResourcesModel>("resources_data").resources)
    if (r->count > 0) resources.insert(r->id);
  for (const auto& b : ReadsBackExactly<BoostersModel>("boosters_data").boosters)
    if (b->count > 0) boosters.insert(b->id);
  EXPECT_EQ(resources, std::set<int>({1, 2, 3}));
  EXPECT_EQ(boosters, std::set<int>({1, 2}));

  const auto config = ReadsBackExactly<ConfigDataModel>("config_data");
  EXPECT_EQ(config.config_version, 1);
  std::set<int> resourceIds, boosterIds;
  for (const auto& r : config.resources_models) resourceIds.insert(r->id);
  for (const auto& b : config.boosters_models) boosterIds.insert(b->id);
  EXPECT_EQ(resourceIds, std::set<int>({1, 2, 3}));
  EXPECT_EQ(boosterIds, std::set<int>({1, 2}));
  ASSERT_EQ(config.city_models.size(), 5u);
  EXPECT_EQ(config.city_models[0]->title, "Кэттаун");
  EXPECT_EQ(config.city_models[0]->need_stars, 0);
  for (std::size_t k = 1; k < 5; ++k) {
    // Above the previous city's threshold (its reach is the balance test's).
    EXPECT_GT(config.city_models[k]->need_stars, config.city_models[k - 1]->need_stars);
  }
  ASSERT_EQ(config.haven_models.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& h = *config.haven_models[i];
    EXPECT_EQ(h.level, static_cast<int>(i) + 1);
    EXPECT_EQ(h.level_capacity, static_cast<int>(i) + 2);
    EXPECT_TRUE(h.slots_count >= 6 && h.slots_count <= 10);
    EXPECT_FALSE(h.prize_models.empty());
    if (i) {
      EXPECT_GE(h.slots_count, config.haven_models[i - 1]->slots_count);
    }
  }
  EXPECT_EQ(config.haven_models.back()->slots_count, 10);
  // Every kind needs resources the levels pay, and the levels bring every
  // kind: the first city kind 1 and 2, later cities the needier ones.
  ASSERT_FALSE(config.cats_models.empty());
  EXPECT_EQ(config.cats_models[0]->cat_id, 1);
  std::map<int, int> needs;
  for (const auto& kind : config.cats_models)
    for (const auto& r : kind->cat_requirements_models) needs[kind->cat_id] += r->resource_count;
  std::set<int> kinds;
  std::vector<double> needPerCity(5, 0);
  for (const auto& l : config.levels_models) {
    kinds.insert(l->cat_id);
    EXPECT_TRUE(needs.count(l->cat_id)) << "level " << l->id << " names kind " << l->cat_id;
    needPerCity[static_cast<std::size_t>((l->id - 1) / 30)] += needs[l->cat_id];
  }
  EXPECT_EQ(kinds.size(), config.cats_models.size());
  for (std::size_t k = 1; k < 5; ++k) EXPECT_GE(needPerCity[k], needPerCity[k - 1]) << "city " << k + 1;
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(config.levels_models[static_cast<std::size_t>(id - 1)]->cat_id, 1);
  for (const auto& kind : config.cats_models) {
    EXPECT_TRUE(kind->add_points >= 5 && kind->add_points <= 10);
    for (const auto& r : kind->cat_requirements_models)
      EXPECT_TRUE(resourceIds.count(r->resource_id) && r->resource_count >= 1 && r->resource_count <= 2);
  }
}

}  // namespace
