// The configuration check: any configuration text, from the device or the
// backend, with any player progress (the same text read as the progress record,
// so one input carries both). The check must say yes or no without failing,
// and what it passes must be what the game relies on: every level it lists is
// there, and any progress can be brought into it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/DataChecks.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserModels.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// What the round, the map and the cities take for granted in a playable configuration.
void CheckPlayable(const ConfigDataModel& config) {
  const auto& levels = config.levels_models;
  std::vector<const LevelModel*> byId(levels.size() + 1, nullptr);
  for (const auto& level : levels) byId.at(static_cast<std::size_t>(level->id)) = level.get();
  for (const auto& city : config.city_models)
    for (int id : city->levels_ids)
      if (id < 1 || id > static_cast<int>(levels.size()) || !byId[static_cast<std::size_t>(id)])
        Fail("a playable configuration lists a level it lacks");
  for (const auto* level : byId) {
    if (!level) continue;
    const int cats = static_cast<int>(level->base_cats_spheres_models.size());
    for (const auto& rope : level->base_ropes_models)
      if (rope->from_to.at(0) >= cats || rope->from_to.at(1) >= cats) Fail("a rope joins a cat the level lacks");
    if (level->time_capacity <= 0) Fail("a round without time");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto config = JsonMapper::Read<ConfigDataModel>(text, DataChecks::ConfigReadLimits());
  if (!config || !config.value()) return 0;
  const std::string fault = DataChecks::FindConfigFault(*config.value());
  if (!fault.empty()) return 0;
  CheckPlayable(*config.value());

  auto progress = JsonMapper::Read<UserCoreProgressModel>(text, DataChecks::PlayerReadLimits());
  UserCoreProgressModel p = progress && progress.value() ? *progress.value() : UserCoreProgressModel{};
  DataChecks::FindProgressFault(*config.value(), p);
  DataChecks::BoundProgress(*config.value(), p);
  if (const std::string left = DataChecks::FindProgressFault(*config.value(), p); !left.empty())
    Fail("bounded progress still does not fit: " + left);
  if (!DataChecks::FindProgressFault(*config.value(), UserCoreProgressModel{}).empty())
    Fail("a new player does not fit a playable configuration");
  return 0;
}
