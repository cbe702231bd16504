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

// --- the limits ------------------------------------------------------------------

TEST(LevelgenLimits, TheLimitCheckFindsEachFault) {
  const std::vector<std::vector<int>> square{{200, 400}, {500, 400}, {500, 800}, {200, 800}};
  const std::vector<std::vector<int>> ring{{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  auto tangled = square;
  std::swap(tangled[0], tangled[1]);  // a bow tie: the two diagonals cross
  const std::vector<Point> witness = StartOf(*Level(square, ring));
  // The unaltered bow tie must pass first; otherwise a problem found in a case derived from it
  // could not be put down to that case's change.
  ASSERT_TRUE(CheckLimits(*Level(tangled, ring), witness, ShippedRules()).empty());

  auto outside = tangled;
  // x = 650 is past the right bound of 624, which is 720 - 24 - 72.
  outside[2] = {650, 800};
  auto touching = tangled;
  // Cat 3 lands 50 across and 60 down from cat 1 at (200, 400), about 78 away; two dots at scale 1
  // need 2 × 46 = 92.
  touching[3] = {250, 460};
  // Cat 0 sits in the middle and holds all five ropes, one more than the four a cat dot may have.
  // The ropes fan out without crossing.
  const auto star = Level({{360, 620}, {150, 300}, {570, 300}, {150, 940}, {570, 940}, {360, 300}},
                          {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}});
  const struct {
    const char* what;
    std::shared_ptr<LevelModel> level;
    std::vector<Point> witness;
    const char* problem;
  } cases[] = {
      {"self rope", Level(tangled, {{0, 1}, {1, 2}, {2, 2}, {3, 0}}), witness, "itself"},
      {"twice joined", Level(tangled, {{0, 1}, {1, 0}, {2, 3}, {3, 0}}), witness, "joined already"},
      {"missing cat", Level(tangled, {{0, 1}, {1, 4}, {2, 3}, {3, 0}}), witness, "does not exist"},
      {"five ropes on a cat", star, StartOf(*star), "too many ropes"},
      {"outside", Level(outside, ring), witness, "outside the board margins"},
      {"overlapping cats", Level(touching, ring), witness, "two cats overlap"},
      {"untangled start", Level(square, ring), witness, "no crossing"},
      {"crossing witness", Level(tangled, ring), StartOf(*Level(tangled, ring)), "within reach"},
  };
  for (const auto& c : cases) {
    std::string all;
    // One change can cause several problems, so they are joined and searched for the expected one
    // rather than compared as a list.
    for (const auto& p : CheckLimits(*c.level, c.witness, ShippedRules())) all += p + "; ";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ": " << all;
  }
}

// Every shipped level, checked directly against the board's numbers.
TEST(LevelgenLimits, EveryShippedLevelFitsTheBoard) {
  const fs::path dir(KP_DATA_DEFAULTS);
  auto read = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt"));
  // Both the read result and the record pointer in it are tested, because the next line
  // dereferences the pointer.
  ASSERT_TRUE(read && read.value());
  const ConfigDataModel& config = *read.value();
  const auto solutions = ReadSolutions(ReadText(dir / "level_solutions.json"));

  // The two counts are fatal checks because the code below uses fixed indices into both lists.
  ASSERT_EQ(config.levels_models.size(), 150u);
  ASSERT_EQ(config.city_models.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) {
    std::vector<int> ids;
    // City index k owns 30 consecutive ids in rising order: k = 1 must list 31 to 60. The vectors
    // are compared whole, so the order counts too.
    for (int i = 1; i <= 30; ++i) ids.push_back(30 * static_cast<int>(k) + i);
    EXPECT_EQ(config.city_models[k]->levels_ids, ids);
  }
  // The scale steps are written out here instead of being taken from BoardRules, so a wrong value
  // there does not also loosen this check.
  const auto scaleOf = [](std::size_t cats) { return cats <= 6 ? 1.0 : cats <= 9 ? 0.92 : cats <= 12 ? 0.86 : 0.8; };
  std::map<int, double> catsPerCity;
  for (std::size_t i = 0; i < config.levels_models.size(); ++i) {
    const LevelModel& l = *config.levels_models[i];
    SCOPED_TRACE("level " + std::to_string(l.id));
    // An id is its position plus one. Lookups by index depend on this, such as `levels_models[3]`
    // for level 4 further down.
    ASSERT_EQ(l.id, static_cast<int>(i) + 1);
    const std::size_t n = l.base_cats_spheres_models.size();
    ASSERT_TRUE(solutions.count(l.id));
    ASSERT_EQ(solutions.at(l.id).size(), n);
    // Two dot radii at the level's scale: 92 for up to 6 cats, 73.6 for 15. The comparison below
    // asks for more than 4 units on top, so 15 cats must be over 77.6 apart in the start and in
    // the witness alike.
    const double gap = 2 * 46 * scaleOf(n);
    for (const auto& layout : {StartOf(l), solutions.at(l.id)}) {
      for (const Point& p : layout) {
        // Strictly inside the drag bounds: x in (96, 624), y in (282, 968) in level space.
        EXPECT_GT(p.x, 96 + 4);
        EXPECT_LT(p.x, 624 - 4);
        EXPECT_GT(p.y, 282 + 4);
        EXPECT_LT(p.y, 968 - 4);
      }
      for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = a + 1; b < n; ++b) EXPECT_GT(Point::Distance(layout[a], layout[b]), gap + 4);
    }
    // Pairs are stored with the smaller index first, so 3-0 and 0-3 count as the same rope and the
    // second insert fails.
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
    // A cat enters `degree` through a rope, so with valid indices a size of n means that no cat is
    // left without one.
    EXPECT_EQ(degree.size(), n) << "every cat holds a rope";

    // The thresholds must fall strictly to a last value of 0, and the first must lie below the
    // full countdown. The size check is fatal because the three entries are indexed next.
    ASSERT_EQ(l.time_limit_config.size(), 3u);
    EXPECT_GT(l.time_limit_config[0], l.time_limit_config[1]);
    EXPECT_GT(l.time_limit_config[1], 0);
    EXPECT_EQ(l.time_limit_config[2], 0);
    EXPECT_LT(l.time_limit_config[0], l.time_capacity);
    // An equality of two conditions, so it works both ways: levels 1 to 3 must have no prizes and
    // every level from 4 on must have some.
    EXPECT_EQ(l.prizes_models.empty(), l.id < 4);
    for (const auto& p : l.prizes_models) {
      EXPECT_EQ(p->entity_type, "resources");
      EXPECT_TRUE(p->entity_id >= 1 && p->entity_id <= 3 && p->count >= 1 && p->count <= 3);
    }
    // An empty list passes, since a level need not drop a booster; one that does gives a single
    // piece of booster 1 or 2.
    for (const auto& p : l.drop_boosters) {
      EXPECT_EQ(p->entity_type, "boosters");
      EXPECT_TRUE((p->entity_id == 1 || p->entity_id == 2) && p->count == 1);
    }
    // Adding n / 30 for each of a city's 30 levels leaves the city's mean cat count in the map.
    // Subtracting 1 first keeps level 30 in city index 0 and puts level 31 in index 1.
    catsPerCity[(l.id - 1) / 30] += static_cast<double>(n) / 30;
  }
  const LevelModel& first = *config.levels_models[0];
  EXPECT_TRUE(first.base_cats_spheres_models.size() == 3 || first.base_cats_spheres_models.size() == 4);
  // The time tutorial brings the timer to the mean of the last two thresholds: some time must be left.
  const auto& t4 = config.levels_models[3]->time_limit_config;
  // This is an integer division: thresholds of 24 and 0 give 12, but 1 and 0 would give 0 and
  // fail.
  EXPECT_GT((t4[1] + t4[2]) / 2, 0);
  // The mean cat count must rise strictly from city to city, though single levels may go up and
  // down.
  for (int k = 1; k < 5; ++k) EXPECT_GT(catsPerCity[k], catsPerCity[k - 1]) << "city " << k + 1;
  EXPECT_EQ(config.levels_models.back()->base_cats_spheres_models.size(), 15u);
}

// --- the balance ------------------------------------------------------------------------

// The shipped file against the model's promises: three stars on most levels of
// city 1 and about half later, two almost everywhere, every gate opened on
// the model's first pass and closed to a careless player's; the tutorial
// levels keep the timer their lessons need.
TEST(LevelgenBalance, TheShippedFileKeepsTheModelsPromises) {
  const fs::path dir(KP_DATA_DEFAULTS);
  const GameParams params = LoadParams(KP_LEVEL_PARAMS);
  // Judges the shipped texts as they are on disk, without generating the levels again; the
  // parameters supply the model and the new player's resources.
  const BalanceReport report =
      BalanceTexts(params, ReadText(dir / "config_data.txt"), ReadText(dir / "level_solutions.json"));
  // Each broken promise becomes a failure of its own and the test goes on, so one run shows them
  // all.
  for (const auto& p : report.problems) ADD_FAILURE() << p;
  ASSERT_EQ(report.balance.cities.size(), 5u);
  // Sum of `levelStars` over the cities already visited. It grows at the end of the loop body, so
  // a gate is compared with the stars of earlier cities and not with its own.
  double before = 0;
  for (const auto& c : report.balance.cities) {
    SCOPED_TRACE("city " + std::to_string(c.id));
    if (c.id == 1) {
      // The bound is 4 + 20.8 = 24.8 of the city's 30 levels. Later cities must stay between 12
      // and 18, which is 40 to 60 percent.
      EXPECT_GE(c.threeStarLevels, 4 + 0.8 * 26);  // the four lessons pay three stars
    } else {
      EXPECT_GE(c.threeStarLevels, 12);
      EXPECT_LE(c.threeStarLevels, 18);
      // Index c.id - 2 is the city before: city 2 reads index 0. This needs the cities in id
      // order, starting at 1. The gate must lie above that careless total and no higher than
      // `before`.
      EXPECT_GT(c.needStars, report.balance.cities[static_cast<std::size_t>(c.id - 2)].carelessTotal);
      EXPECT_LE(c.needStars, before);
    }
    // 28.5 of 30 levels is 95 percent, asked of city 1 and the later ones alike.
    EXPECT_GE(c.twoStarLevels, 28.5);
    before += c.levelStars;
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
    // 0 leaves the shipped gate as it is, so each case breaks one promise only. A gate of 200 is
    // out of reach, as the 30 levels of city 1 pay at most 90 stars.
    int city2Gate;
    int level40ThreeStars;  // 0: as shipped
    const char* problem;
  } cases[] = {
      {"a gate above the model", 200, 0, "city 2: its gate 200 is above"},
      {"a gate a careless player reaches", 40, 0, "city 2: a careless player reaches"},
      {"a tight three-star window", 0, 40, "level 40: three stars at odds"},
  };
  for (const auto& c : cases) {
    // The configuration is read anew for each case, so an edit does not carry over into the next.
    // City 2 and level 40 are found at indices 1 and 39, their ids less one.
    auto config = JsonMapper::Read<ConfigDataModel>(ReadText(dir / "config_data.txt")).value();
    if (c.city2Gate) config->city_models[1]->need_stars = c.city2Gate;
    if (c.level40ThreeStars) config->levels_models[39]->time_limit_config[0] = c.level40ThreeStars;
    std::string all;
    // The edited record is written back to text because BalanceTexts takes the file's text, not
    // the record.
    for (const auto& p : BalanceTexts(params, JsonMapper::Write(*config), solutions).problems) all += p + "; ";
    EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ": " << all;
  }
}

// --- reproducible output ------------------------------------------------------------

// Two runs give the same bytes, and the shipped files are those bytes.
TEST(LevelgenOutput, EveryRunWritesTheSameBytesAsTheShippedFiles) {
  TempDir a("levelgen_a_"), b("levelgen_b_");
  // Both runs load the parameters and generate from scratch, so state left over from the first run
  // would show up as a difference in the second.
  for (const TempDir* d : {&a, &b})
    WriteGenerated(GenerateAll(LoadParams(KP_LEVEL_PARAMS)), (d->path / "out").string(), (d->path / "levels.md").string());
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(a.path / "out")) names.push_back(e.path().filename().string());
  // The seven default texts and level_solutions.json; the table and the chart go beside this
  // folder, not into it.
  EXPECT_EQ(names.size(), 8u);
  for (const auto& name : names) {
    const std::string first = ReadText(a.path / "out" / name);
    // A file missing from the second run or from the shipped folder reads as empty text. With
    // `first` known not to be empty, the comparisons below catch that too.
    EXPECT_FALSE(first.empty()) << name;
    EXPECT_EQ(first, ReadText(b.path / "out" / name)) << name;
    EXPECT_EQ(first, ReadText(fs::path(KP_DATA_DEFAULTS) / name)) << name << " is not up to date: run levelgen generate";
  }
  EXPECT_EQ(ReadText(a.path / "levels.md"), ReadText(b.path / "levels.md"));
  EXPECT_EQ(ReadText(a.path / "levels.md"), ReadText(KP_LEVELS_DOC)) << "docs/levels.md is not up to date";
  // WriteGenerated takes no path for the chart and puts it beside the table under a fixed name, so
  // the shipped one is looked up beside the shipped table.
  const fs::path chart = fs::path(KP_LEVELS_DOC).parent_path() / "levels_balance.svg";
  EXPECT_EQ(ReadText(a.path / "levels_balance.svg"), ReadText(b.path / "levels_balance.svg"));
  EXPECT_EQ(ReadText(a.path / "levels_balance.svg"), ReadText(chart)) << "docs/levels_balance.svg is not up to date";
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
  // Five fields are compared as one vector, so a failure prints them together, in the order they
  // are listed.
  EXPECT_EQ(std::vector<int>({core.max_level, core.active_level, core.free_stars, core.active_city_id, core.opened_city}),
            std::vector<int>({1, 1, 0, 1, 1}));

  EXPECT_TRUE(ReadsBackExactly<CatsModel>("cat_data").cats.empty());
  const auto haven = ReadsBackExactly<UserHavenModel>("haven_data");
  EXPECT_EQ(haven.level, 1);
  EXPECT_EQ(haven.cats_saved_on_level + haven.add_slots, 0);

  // Only ids with a count above 0 are collected, so the sets compared below are what a new player
  // really holds; an entry with a count of 0 does not pass as owned.
  std::set<int> resources, boosters;
  // The loop binds to a data member of the returned temporary, which keeps the whole record alive
  // until the loop ends. A reference returned by a getter would not do that.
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
  // The same ids as in the player's sets above: a new player starts with some of every resource
  // and booster the configuration defines.
  EXPECT_EQ(resourceIds, std::set<int>({1, 2, 3}));
  EXPECT_EQ(boosterIds, std::set<int>({1, 2}));
  ASSERT_EQ(config.city_models.size(), 5u);
  EXPECT_EQ(config.city_models[0]->title, "Кэттаун");
  EXPECT_EQ(config.city_models[0]->need_stars, 0);
  for (std::size_t k = 1; k < 5; ++k) {
    // Reachable: above the previous city's threshold, below all the stars its levels can pay.
    EXPECT_GT(config.city_models[k]->need_stars, config.city_models[k - 1]->need_stars);
    // City index k has k cities before it, each with 30 levels of at most 3 stars, hence 90 × k:
    // the second city's gate may be 90 at most, the fifth's 360.
    EXPECT_LE(config.city_models[k]->need_stars, static_cast<int>(90 * k));
  }
  ASSERT_EQ(config.haven_models.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& h = *config.haven_models[i];
    EXPECT_EQ(h.level, static_cast<int>(i) + 1);
    // The capacity is always one more than the haven's level: 2 at level 1, 11 at level 10.
    EXPECT_EQ(h.level_capacity, static_cast<int>(i) + 2);
    EXPECT_TRUE(h.slots_count >= 6 && h.slots_count <= 10);
    EXPECT_FALSE(h.prize_models.empty());
    // The first haven has none before it, and i - 1 would wrap around at 0 as the index is
    // unsigned. From the second on, the slot count may stay or grow but not shrink.
    if (i) {
      EXPECT_GE(h.slots_count, config.haven_models[i - 1]->slots_count);
    }
  }
  EXPECT_EQ(config.haven_models.back()->slots_count, 10);
  // The round hands out cats of kind 1; every kind needs resources the levels pay.
  ASSERT_FALSE(config.cats_models.empty());
  // The kind with id 1 must also come first in the list, not merely be in it.
  EXPECT_EQ(config.cats_models[0]->cat_id, 1);
  for (const auto& kind : config.cats_models) {
    EXPECT_TRUE(kind->add_points >= 5 && kind->add_points <= 10);
    // A kind without requirements passes. Each one listed must name a resource the configuration
    // defines and ask for 1 or 2 of it.
    for (const auto& r : kind->cat_requirements_models)
      EXPECT_TRUE(resourceIds.count(r->resource_id) && r->resource_count >= 1 && r->resource_count <= 2);
  }
}

}  // namespace
