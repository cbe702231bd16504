#pragma once
// One prize: resources, boosters or stars (entity_type, see CatsConfig::PrizeTypes).
#include <string>

#include "game/data/JsonField.h"

struct PrizeModel {
  std::string entity_type;  // "resources", "boosters" or "stars"
  int entity_id = 0;        // resource id, booster id, or 1 for stars
  int count = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"entity_type", &PrizeModel::entity_type},
                      JsonField{"entity_id", &PrizeModel::entity_id}, JsonField{"count", &PrizeModel::count}};
  }
};
