#pragma once
// Is a configuration one the player can play, and do the player's records fit it?
//
// Plain functions over the records, used on every configuration before it
// reaches the stores (the device copy at start-up, every backend answer) and
// on the player's records as they are read. A configuration that passes could
// be played from the first level to the last:
//  - levels 1 to N, each once, N within [kMinLevels, kMaxLevels]; the first-run
//    path alone plays levels 1 to 4 and opens the lobby at level 5;
//  - cities 1 to C in map order, each with 1 to LEVELS_COUNT_IN_CITY levels,
//    together listing every level once, in play order (the game plays the next
//    level by number and opens a city after the last level of the one before);
//  - every level with 2 to kMaxCatsPerLevel cats placed on the 720 x 1280 board,
//    1 to kMaxRopesPerLevel ropes joining two different cats of the level, a
//    round of 1 to kMaxRoundSeconds and 1 to 3 star thresholds within the round;
//  - counts, prizes and texts within the bounds below.
// The bounds admit the shipped configuration many times over: 150 levels in 5
// cities of 30, up to 15 cats and 28 ropes a level, rounds of 45 to 120 s.
#include <cstddef>
#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/ReadLimits.h"
#include "game/data/UserModels.h"

namespace DataChecks {

inline constexpr int kMinLevels = 5;
inline constexpr int kMaxLevels = 1000;
inline constexpr int kMaxCities = 100;
inline constexpr int kMaxCatsPerLevel = 40;
inline constexpr int kMaxRopesPerLevel = 120;
inline constexpr int kMaxRoundSeconds = 3600;
inline constexpr int kMaxStarThresholds = 3;
inline constexpr int kBoardWidth = 720;
inline constexpr int kBoardHeight = 1280;
inline constexpr int kMaxKinds = 1000;           // shelter levels, cat kinds
inline constexpr int kMaxItemKinds = 100;        // resource and booster kinds
inline constexpr int kMaxListEntries = 16;       // prizes of a level or shelter level, needs of a cat kind
inline constexpr int kMaxSlots = 100;            // cat slots of a shelter level
inline constexpr int kMaxCount = 1'000'000;      // a prize count, stars to open a city, points of a cat
inline constexpr std::size_t kMaxTitleBytes = 256;
// The largest configuration text read or accepted: about 25 times the shipped one.
inline constexpr std::size_t kMaxConfigTextBytes = 4u << 20;
// The largest player-state file read at start-up.
inline constexpr std::size_t kMaxPlayerTextBytes = 4u << 20;
// JSON values a configuration text may hold: the shipped one has 16 000 for
// 150 levels, so kMaxLevels levels of its kind need about 110 000.
inline constexpr std::size_t kMaxConfigValues = 250'000;
// JSON values a player-state text may hold: a player of kMaxLevels levels with a
// cat from each needs about 60 000.
inline constexpr std::size_t kMaxPlayerValues = 250'000;

// The shape of a configuration text, checked while it is read: every array
// within the bound of its field above (an array under a key the game does not
// know within kMaxLevels), at most kMaxConfigValues values. A text past them is
// refused before a record is built, so that a body within the byte cap costs a
// few times its size in memory at most.
const ReadLimits& ConfigReadLimits();
// The same for the six player-state texts. Their arrays are bounded far above
// what play can make (a level's record, a cat and a resource per level, ten
// times over), so that no real player's file is refused.
const ReadLimits& PlayerReadLimits();

// Empty when the configuration can be played; otherwise the first fault, in words.
std::string FindConfigFault(const ConfigDataModel& config);

// Empty when the player's progress points at levels and cities the
// configuration has: the active level exists, the highest opened level exists
// or is the one past the last (every level done), the active and opened cities
// exist. Assumes a configuration that passed FindConfigFault.
std::string FindProgressFault(const ConfigDataModel& config, const UserCoreProgressModel& progress);

// Brings the progress pointers into the configuration (as above) and every
// level record's stars into 0..3 and got_cat into 0..1. True when anything changed.
bool BoundProgress(const ConfigDataModel& config, UserCoreProgressModel& progress);
// Stars into 0..3, got_cat into 0..1, without a configuration. True when anything changed.
bool BoundLevelRecords(UserCoreProgressModel& progress);

// Counts read from the player's files are never below zero (nor a shelter
// level below 1): a free star total of INT_MIN would keep every city gate shut.
// Each brings its record's counts up to their floor; true when anything changed.
bool BoundCounts(UserModel& user);                 // haven_enter_count
bool BoundCounts(UserCoreProgressModel& progress);  // free_stars
bool BoundCounts(CatsModel& cats);                  // what each cat has been given
bool BoundCounts(UserHavenModel& shelter);          // level >= 1, cats_saved_on_level, add_slots
bool BoundCounts(ResourcesModel& resources);
bool BoundCounts(BoostersModel& boosters);

}  // namespace DataChecks
