// Reading and writing a full game configuration: 150 levels of 15 cat dots and
// 30 ropes each, with five cities, shelter levels, cat kinds, resources and boosters.
#include <benchmark/benchmark.h>

#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/DataChecks.h"
#include "game/data/JsonMapper.h"

namespace {

// Everything is derived from loop counters, with nothing random, so each call builds the same
// configuration and the write and read benchmarks work on the same text.
ConfigDataModel MakeConfig() {
  ConfigDataModel config;
  config.config_version = 3;
  for (int id = 1; id <= 3; ++id)
    config.resources_models.push_back(std::make_shared<ResourceConfigModel>(ResourceConfigModel{id, id, 10}));
  for (int id = 1; id <= 2; ++id)
    config.boosters_models.push_back(std::make_shared<BoosterConfigModel>(BoosterConfigModel{id, 99, "booster", 5}));
  for (int id = 1; id <= 5; ++id) {
    auto city = std::make_shared<CityModel>();
    city->id = id;
    // Shifts the model's default ids by 30 per city: city 1 keeps them and city 5 adds 120.
    for (int& level : city->levels_ids) level += (id - 1) * 30;
    config.city_models.push_back(city);
  }
  for (int level = 1; level <= 10; ++level) {
    auto haven = std::make_shared<ConfigHavenModel>();
    haven->level = level;
    haven->prize_models = CatsConfig::Haven::defaultLevelUpPrize;
    config.haven_models.push_back(haven);
  }
  for (int kind = 1; kind <= 12; ++kind) {
    auto cat = std::make_shared<CatConfigModel>();
    cat->cat_id = kind;
    cat->add_points = 5;
    // The second value runs from 0 to 3, so kinds 4, 8 and 12 get 0 in all three requirements.
    for (int r = 1; r <= 3; ++r)
      cat->cat_requirements_models.push_back(std::make_shared<CatRequirementsModel>(CatRequirementsModel{r, kind % 4}));
    config.cats_models.push_back(cat);
  }
  for (int id = 1; id <= 150; ++id) {
    auto level = std::make_shared<LevelModel>();
    level->id = id;
    // Thirty levels share a background: 1 to 30 give 1, 31 gives 2 and 150 gives 5.
    level->background_id = (id - 1) / 30 + 1;
    level->time_limit_config = {10, 25, 40};
    level->time_capacity = 60;
    for (int i = 0; i < 15; ++i) {
      auto dot = std::make_shared<BaseCatSphereModel>();
      // The remainders spread the dots while keeping x within 40 to 679 and y within 120 to 1119.
      dot->position = {40 + (i * 97) % 640, 120 + (i * 151) % 1000};
      level->base_cats_spheres_models.push_back(dot);
    }
    for (int i = 0; i < 30; ++i) {
      auto rope = std::make_shared<BaseRopeModel>();
      // Both ends stay within 0 to 14, the indexes of the 15 dots above. Rope 1, for example, runs
      // from 1 to 10.
      rope->from_to = {i % 15, (i * 7 + 3) % 15};
      level->base_ropes_models.push_back(rope);
    }
    // Cycles through the three resource ids made above: level 1 gives 2, level 2 gives 3 and level
    // 3 gives 1.
    level->prizes_models = {std::make_shared<PrizeModel>(PrizeModel{"resources", id % 3 + 1, 2})};
    if (id % 5 == 0) level->drop_boosters = {std::make_shared<PrizeModel>(PrizeModel{"boosters", 1, 1})};
    config.levels_models.push_back(level);
  }
  return config;
}

void BM_ConfigWrite(benchmark::State& state) {
  const ConfigDataModel config = MakeConfig();
  // Kept outside the loop because the text is gone after each pass. Every pass writes the same
  // configuration, so the last size stands for all of them in the throughput figure.
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = JsonMapper::Write(config);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ConfigWrite)->Unit(benchmark::kMicrosecond);

void BM_ConfigRead(benchmark::State& state) {
  // Built before the loop, so neither making nor writing the configuration is timed.
  const std::string text = JsonMapper::Write(MakeConfig());
  for (auto _ : state) {
    auto read = JsonMapper::Read<ConfigDataModel>(text);
    // A failed read marks the run as an error, so its time is not taken for a real figure.
    if (!read.ok() || !read.value()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConfigRead)->Unit(benchmark::kMicrosecond);

// The same text read within the configuration's bounds, as the game reads it.
void BM_ConfigReadBounded(benchmark::State& state) {
  // The same text as in BM_ConfigRead, so the gap between the two times is what the limits cost.
  // The error check below also shows that a full configuration fits within them.
  const std::string text = JsonMapper::Write(MakeConfig());
  for (auto _ : state) {
    auto read = JsonMapper::Read<ConfigDataModel>(text, DataChecks::ConfigReadLimits());
    if (!read.ok() || !read.value()) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(read);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ConfigReadBounded)->Unit(benchmark::kMicrosecond);

// Hostile answers inside the 4 MiB body cap. Peak memory is the figure: run
// one at a time under /usr/bin/time -v (--benchmark_filter=Hostile/<n>).
//   0: 10^6 empty levels, 3 MB;  1: 1000 levels of 120 ropes each, 2.2 MB,
//   every array within its bound.
std::string HostileText(int which) {
  std::string text = R"({"config_version":9,"levels_models":[)";
  if (which == 0) {
    for (int i = 0; i < 1'000'000; ++i) text += "{},";
  } else {
    std::string ropes;
    for (int i = 0; i < DataChecks::kMaxRopesPerLevel; ++i) ropes += R"({"from_to":[0,1]},)";
    // Drops the comma after the last rope, since the list is closed by a bracket when each level
    // is added.
    ropes.pop_back();
    for (int i = 0; i < DataChecks::kMaxLevels; ++i) text += R"({"base_ropes_models":[)" + ropes + "]},";
  }
  // Turns the last level's trailing comma into the bracket that closes the array. This relies on
  // at least one level having been added, or it would overwrite the opening bracket.
  text.back() = ']';
  return text + "}";
}

void BM_HostileBounded(benchmark::State& state) {
  const std::string text = HostileText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto read = JsonMapper::Read<ConfigDataModel>(text, DataChecks::ConfigReadLimits());
    // Here success is the error. Text 1 keeps each array within its own bound, so its refusal has
    // to come from a limit that reaches beyond single arrays.
    if (read.ok()) state.SkipWithError("a hostile text was read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
// The argument picks the text. The fixed three iterations keep the library from choosing a count
// by elapsed time.
BENCHMARK(BM_HostileBounded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same texts read as they were before the bounds (for the figure of then).
void BM_HostileUnbounded(benchmark::State& state) {
  const std::string text = HostileText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // The result is not checked, because this run measures the cost whether the read succeeds or
    // not.
    auto read = JsonMapper::Read<ConfigDataModel>(text);
    benchmark::DoNotOptimize(read);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
}
// Arguments and iterations match BM_HostileBounded, so the two can be compared text by text.
BENCHMARK(BM_HostileUnbounded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
