/*
 * Checks game configurations and player records against fixed bounds. The Find functions change
 * nothing and return the first fault as a sentence, or an empty string when there is none; the
 * Bound functions clamp player records in place and return whether a value moved. FindConfigFault
 * comes first in the order of use, since the progress functions take the number of levels and
 * cities from the sizes of its lists and rely on their numbering. BoundProgress clamps to the
 * ranges that FindProgressFault tests, so after it a progress record fits a configuration that
 * passed. The two ReadLimits tables bound the same arrays earlier, while the text is still being
 * read.
 */
#include "game/data/DataChecks.h"

#include <algorithm>
#include <vector>

namespace DataChecks {

namespace {

std::string Num(long long v) { return std::to_string(v); }

// Run this on a list before looping over it: the checks below dereference its records without
// testing them.
template <class R>
bool HasNull(const RecordList<R>& list) {
  return std::any_of(list.begin(), list.end(), [](const auto& r) { return !r; });
}

// Both ends are allowed. Four levels against 5 to 1000 give "levels: 4, not within 5 to 1000".
std::string CountFault(const std::string& what, std::size_t count, std::size_t low, std::size_t high) {
  if (count >= low && count <= high) return {};
  return what + ": " + Num(static_cast<long long>(count)) + ", not within " + Num(static_cast<long long>(low)) +
         " to " + Num(static_cast<long long>(high));
}

// Dereferences the prizes untested, so the caller must have run HasNull on the list.
std::string PrizesFault(const std::string& where, const RecordList<PrizeModel>& prizes) {
  if (auto f = CountFault(where + " prizes", prizes.size(), 0, kMaxListEntries); !f.empty()) return f;
  for (const auto& p : prizes)
    if (p->count < 0 || p->count > kMaxCount) return where + ": a prize count of " + Num(p->count);
  return {};
}

// The order matters: nulls first, then cats before ropes, because ropes are checked against the
// number of cats, and the round length before the star thresholds it limits.
std::string LevelFault(const LevelModel& level) {
  const std::string name = "level " + Num(level.id);
  const auto& cats = level.base_cats_spheres_models;
  const auto& ropes = level.base_ropes_models;
  if (HasNull(cats) || HasNull(ropes) || HasNull(level.prizes_models) || HasNull(level.drop_boosters))
    return name + ": an empty record in an array";
  if (auto f = CountFault(name + " cats", cats.size(), 2, kMaxCatsPerLevel); !f.empty()) return f;
  for (const auto& cat : cats) {
    // Must precede the indexing below, which would read past the end of a shorter position.
    if (cat->position.size() != 2) return name + ": a cat position is not two numbers";
    const int x = cat->position[0], y = cat->position[1];
    // The edges count as on the board: (720, 1280) passes and (721, 0) does not.
    if (x < 0 || x > kBoardWidth || y < 0 || y > kBoardHeight)
      return name + ": a cat at (" + Num(x) + ", " + Num(y) + ") is off the board";
  }
  if (auto f = CountFault(name + " ropes", ropes.size(), 1, kMaxRopesPerLevel); !f.empty()) return f;
  // Ropes name cats by their zero-based place in the level's list. With 2 cats, a rope {0, 1}
  // passes and {1, 2} is refused. The cast loses nothing, as the count was bounded above.
  const int count = static_cast<int>(cats.size());
  for (const auto& rope : ropes) {
    if (rope->from_to.size() != 2) return name + ": a rope does not name two cats";
    const int from = rope->from_to[0], to = rope->from_to[1];
    if (from < 0 || to < 0 || from >= count || to >= count) return name + ": a rope names a cat it does not have";
    if (from == to) return name + ": a rope joins a cat to itself";
  }
  if (level.time_capacity < 1 || level.time_capacity > kMaxRoundSeconds)
    return name + ": a round of " + Num(level.time_capacity) + " s";
  if (auto f = CountFault(name + " star thresholds", level.time_limit_config.size(), 1, kMaxStarThresholds); !f.empty())
    return f;
  // A threshold may equal the round: with a round of 60 s, 0 and 60 pass and 61 is refused.
  for (int t : level.time_limit_config)
    if (t < 0 || t > level.time_capacity) return name + ": a star threshold of " + Num(t) + " s";
  if (auto f = PrizesFault(name, level.prizes_models); !f.empty()) return f;
  return PrizesFault(name + " drop boosters", level.drop_boosters);
}

}  // namespace

const ReadLimits& ConfigReadLimits() {
  // Built on the first call and kept, so the returned reference stays valid for later callers.
  static const ReadLimits limits = [] {
    ReadLimits l;
    l.maxValues = kMaxConfigValues;
    l.maxArray = kMaxLevels;
    const auto list = static_cast<std::size_t>(kMaxListEntries);
    // The keys are the array names in the JSON text, and the bounds use the same constants as
    // FindConfigFault, so changing a constant moves both. Minimum sizes and exact lengths are left
    // to FindConfigFault. A new array field that needs a bound other than maxArray needs an entry
    // here.
    l.arrays = {{"resources_models", kMaxItemKinds},
                {"boosters_models", kMaxItemKinds},
                {"city_models", kMaxCities},
                {"haven_models", kMaxKinds},
                {"cats_models", kMaxKinds},
                {"levels_models", kMaxLevels},
                {"levels_ids", CatsConfig::Map::LEVELS_COUNT_IN_CITY},
                {"base_cats_spheres_models", kMaxCatsPerLevel},
                {"base_ropes_models", kMaxRopesPerLevel},
                {"position", 2},
                {"from_to", 2},
                {"time_limit_config", kMaxStarThresholds},
                {"prizes_models", list},
                {"drop_boosters", list},
                {"prize_models", list},
                {"cat_requirements_models", list}};
    return l;
  }();
  return limits;
}

const ReadLimits& PlayerReadLimits() {
  static const ReadLimits limits = [] {
    ReadLimits l;
    l.maxValues = kMaxPlayerValues;
    // 10 * 1000 = 10000 entries. The fallback for unlisted keys has the same value, so the one
    // tighter entry below is the needs given to a cat, at 10 * 16 = 160.
    constexpr std::size_t kPerLevel = 10 * static_cast<std::size_t>(kMaxLevels);
    l.maxArray = kPerLevel;
    l.arrays = {{"level_progress", kPerLevel},
                {"cats", kPerLevel},
                {"user_cat_satisfied_requirements_models", 10 * static_cast<std::size_t>(kMaxListEntries)},
                {"resources", kPerLevel},
                {"boosters", kPerLevel}};
    return l;
  }();
  return limits;
}

std::string FindConfigFault(const ConfigDataModel& config) {
  // Covers the outer lists; the lists nested in shelter levels, cat kinds and levels are tested
  // for nulls where their owner is checked.
  if (HasNull(config.resources_models) || HasNull(config.boosters_models) || HasNull(config.city_models) ||
      HasNull(config.haven_models) || HasNull(config.cats_models) || HasNull(config.levels_models))
    return "an empty record in an array";
  if (auto f = CountFault("resource kinds", config.resources_models.size(), 0, kMaxItemKinds); !f.empty()) return f;
  for (const auto& r : config.resources_models)
    if (r->id <= 0) return "resource id " + Num(r->id) + " is not positive";
  if (auto f = CountFault("booster kinds", config.boosters_models.size(), 0, kMaxItemKinds); !f.empty()) return f;
  for (const auto& b : config.boosters_models) {
    if (b->id <= 0) return "booster id " + Num(b->id) + " is not positive";
    if (b->title.size() > kMaxTitleBytes) return "booster " + Num(b->id) + ": its title is too long";
  }
  if (auto f = CountFault("shelter levels", config.haven_models.size(), 0, kMaxKinds); !f.empty()) return f;
  for (const auto& h : config.haven_models) {
    const std::string name = "shelter level " + Num(h->level);
    if (HasNull(h->prize_models)) return name + ": an empty record in an array";
    if (h->level <= 0) return name + " is not positive";
    if (h->level_capacity < 1 || h->level_capacity > kMaxCount) return name + ": a capacity of " + Num(h->level_capacity);
    if (h->slots_count < 0 || h->slots_count > kMaxSlots) return name + ": " + Num(h->slots_count) + " slots";
    if (auto f = PrizesFault(name, h->prize_models); !f.empty()) return f;
  }
  if (auto f = CountFault("cat kinds", config.cats_models.size(), 0, kMaxKinds); !f.empty()) return f;
  for (const auto& c : config.cats_models) {
    const std::string name = "cat kind " + Num(c->cat_id);
    if (HasNull(c->cat_requirements_models)) return name + ": an empty record in an array";
    if (c->cat_id <= 0) return name + " is not positive";
    if (c->add_points < 0 || c->add_points > kMaxCount) return name + ": " + Num(c->add_points) + " points";
    if (auto f = CountFault(name + " needs", c->cat_requirements_models.size(), 0, kMaxListEntries); !f.empty())
      return f;
    for (const auto& need : c->cat_requirements_models)
      if (need->resource_count < 0 || need->resource_count > kMaxCount) return name + ": a need of " + Num(need->resource_count);
  }

  // Levels 1..N, each once.
  const auto& levels = config.levels_models;
  // Bounding the size first keeps the table below small and the casts to int exact.
  if (auto f = CountFault("levels", levels.size(), kMinLevels, kMaxLevels); !f.empty()) return f;
  // One slot more than there are levels, so that an id is its own index; slot 0 stays unused.
  std::vector<bool> seen(levels.size() + 1, false);
  // N records with ids within 1 to N and none repeated must cover every number, so no search for
  // gaps is needed. The list itself may be in any order.
  for (const auto& level : levels) {
    // The range test must come before the id is used as an index into seen.
    if (level->id < 1 || level->id > static_cast<int>(levels.size()))
      return "level " + Num(level->id) + ": the levels are not numbered 1 to " + Num(static_cast<long long>(levels.size()));
    if (seen[static_cast<std::size_t>(level->id)]) return "level " + Num(level->id) + " is given twice";
    seen[static_cast<std::size_t>(level->id)] = true;
    if (auto f = LevelFault(*level); !f.empty()) return f;
  }

  // Cities 1..C, together playing every level once, in order.
  const auto& cities = config.city_models;
  if (auto f = CountFault("cities", cities.size(), 1, kMaxCities); !f.empty()) return f;
  // Runs on across the cities. If city 1 lists 1 to 30, city 2 must begin with 31; beginning with
  // 32 is refused, as is a repeated level.
  int nextLevel = 1;
  for (std::size_t i = 0; i < cities.size(); ++i) {
    const CityModel& city = *cities[i];
    const std::string name = "city " + Num(city.id);
    // Unlike levels, cities must also stand in the list in the order of their ids.
    if (city.id != static_cast<int>(i) + 1) return name + ": the cities are not numbered 1 to " + Num(static_cast<long long>(cities.size())) + " in order";
    if (city.title.size() > kMaxTitleBytes) return name + ": its title is too long";
    if (city.need_stars < 0 || city.need_stars > kMaxCount) return name + ": needs " + Num(city.need_stars) + " stars";
    if (auto f = CountFault(name + " levels", city.levels_ids.size(), 1, CatsConfig::Map::LEVELS_COUNT_IN_CITY);
        !f.empty())
      return f;
    for (int id : city.levels_ids) {
      if (id != nextLevel)
        return name + ": level " + Num(id) + " where level " + Num(nextLevel) + " should come";
      ++nextLevel;
    }
  }
  // After 150 levels listed in order nextLevel is 151. If the cities stop at 149 it is 150, and
  // level 150 is reported as being in no city.
  if (nextLevel != static_cast<int>(levels.size()) + 1)
    return "levels " + Num(nextLevel) + " to " + Num(static_cast<long long>(levels.size())) + " are in no city";
  return {};
}

std::string FindProgressFault(const ConfigDataModel& config, const UserCoreProgressModel& progress) {
  const int levels = static_cast<int>(config.levels_models.size());
  const int cities = static_cast<int>(config.city_models.size());
  if (progress.active_level < 1 || progress.active_level > levels)
    return "the player's active level " + Num(progress.active_level) + " is not among levels 1 to " + Num(levels);
  // One past the last level is allowed: with 150 levels, 151 passes and 152 does not.
  if (progress.max_level < 1 || progress.max_level > levels + 1)
    return "the player's highest level " + Num(progress.max_level) + " is past levels 1 to " + Num(levels);
  if (progress.active_city_id < 1 || progress.active_city_id > cities)
    return "the player's city " + Num(progress.active_city_id) + " is not among cities 1 to " + Num(cities);
  // Zero is accepted here, though not for the active city.
  if (progress.opened_city < 0 || progress.opened_city > cities)
    return "the player's opened city " + Num(progress.opened_city) + " is not among cities 1 to " + Num(cities);
  return {};
}

// Null records are skipped and stay in the list. A record with stars 5 and got_cat -1 becomes 3
// and 0, and the result is true.
bool BoundLevelRecords(UserCoreProgressModel& progress) {
  bool changed = false;
  for (const auto& level : progress.level_progress) {
    if (!level) continue;
    const int stars = std::clamp(level->stars, 0, 3);
    const int gotCat = std::clamp(level->got_cat, 0, 1);
    // Has to compare before the two assignments below overwrite the old values.
    changed |= stars != level->stars || gotCat != level->got_cat;
    level->stars = stars;
    level->got_cat = gotCat;
  }
  return changed;
}

bool BoundProgress(const ConfigDataModel& config, UserCoreProgressModel& progress) {
  bool changed = BoundLevelRecords(progress);
  auto bound = [&changed](int& value, int low, int high) {
    // std::clamp is undefined when the upper bound is below the lower one. With a configuration of
    // no levels, high would be 0 and low 1; std::max makes the range 1 to 1 instead.
    const int b = std::clamp(value, low, std::max(low, high));
    changed |= b != value;
    value = b;
  };
  const int levels = static_cast<int>(config.levels_models.size());
  const int cities = static_cast<int>(config.city_models.size());
  // With 150 levels, a max_level of 200 becomes 151 and an active_level of 0 becomes 1. The fields
  // are clamped separately and not compared with one another.
  bound(progress.max_level, 1, levels + 1);
  bound(progress.active_level, 1, levels);
  bound(progress.active_city_id, 1, cities);
  bound(progress.opened_city, 0, cities);
  return changed;
}

namespace {
// Raises a value to the floor and sets no upper limit; true means that it was changed.
bool AtLeast(int& value, int floor) {
  if (value >= floor) return false;
  value = floor;
  return true;
}
// The |= evaluates its right side even when changed is already true, so later items are raised
// too; a short-circuiting || would stop at the first change. Null items are skipped.
template <class Counted>
bool CountsAtLeastZero(const RecordList<Counted>& list) {
  bool changed = false;
  for (const auto& item : list)
    if (item) changed |= AtLeast(item->count, 0);
  return changed;
}
}  // namespace

bool BoundCounts(UserModel& user) { return AtLeast(user.haven_enter_count, 0); }
bool BoundCounts(UserCoreProgressModel& progress) { return AtLeast(progress.free_stars, 0); }
bool BoundCounts(CatsModel& cats) {
  // Null cats and null entries within a cat are passed over, so this can run on records that had
  // no null check.
  bool changed = false;
  for (const auto& cat : cats.cats)
    if (cat)
      for (const auto& given : cat->user_cat_satisfied_requirements_models)
        if (given) changed |= AtLeast(given->resource_count, 0);
  return changed;
}
bool BoundCounts(UserHavenModel& shelter) {
  // The floor of 1 agrees with FindConfigFault, which refuses shelter levels of zero or below. The
  // three floors are applied in separate statements so that none is skipped after an earlier
  // change.
  bool changed = AtLeast(shelter.level, 1);
  changed |= AtLeast(shelter.cats_saved_on_level, 0);
  changed |= AtLeast(shelter.add_slots, 0);
  return changed;
}
bool BoundCounts(ResourcesModel& resources) { return CountsAtLeastZero(resources.resources); }
bool BoundCounts(BoostersModel& boosters) { return CountsAtLeastZero(boosters.boosters); }

}  // namespace DataChecks
