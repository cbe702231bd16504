/*
 * Reads the level solutions from a JSON text asset into a map from level id to positions, where
 * RoundDriver looks up its level.
 */
#include "game/bot/LevelSolutions.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/res/resources.h"

using engine::Vec2;

std::map<int, std::vector<Vec2>> LoadLevelSolutions() {
  std::map<int, std::vector<Vec2>> out;
  auto text = engine::Resources::Load<engine::TextAsset>("DataDefaults/level_solutions");
  if (!text) return out;
  try {
    auto j = nlohmann::json::parse(text->text());
    for (const auto& level : j.at("levels")) {
      std::vector<Vec2> positions;
      for (const auto& p : level.at("positions")) positions.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
      out[level.at("id").get<int>()] = std::move(positions);
    }
  } catch (const std::exception& e) {
    // Levels stored before the bad entry stay in the map; a missing asset gives an empty map.
    engine::Log::Error(std::string("The level solutions cannot be read: ") + e.what());
  }
  return out;
}
