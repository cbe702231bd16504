#pragma once
// The game configuration: one ConfigDataModel with an array per kind of record.
//
// Plain records with public fields and constructor defaults. Each declares its
// JSON fields once, in written order (JsonField.h); JsonMapper reads and writes
// them. Arrays of records hold shared_ptr elements: the stores keep and hand out
// the very record objects they were given.
#include <numeric>
#include <string>
#include <vector>

#include "game/data/CatsConfig.h"
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"

struct ResourceConfigModel {
  int id = 0;
  int title = 0;  // a number, carried through unread
  int ads_price = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &ResourceConfigModel::id}, JsonField{"title", &ResourceConfigModel::title},
                      JsonField{"ads_price", &ResourceConfigModel::ads_price}};
  }
};

struct BoosterConfigModel {
  int id = 0;
  int limit = 0;
  std::string title;
  int ads_price = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &BoosterConfigModel::id}, JsonField{"limit", &BoosterConfigModel::limit},
                      JsonField{"title", &BoosterConfigModel::title},
                      JsonField{"ads_price", &BoosterConfigModel::ads_price}};
  }
};

struct CityModel {
  int id = 1;
  std::string title = "Кэттаун";
  int need_stars = 0;  // 0: the store uses (id - 1) * 220
  std::vector<int> levels_ids = DefaultLevelsIds();  // play order; the last is the city's last level

  static std::vector<int> DefaultLevelsIds() {
    std::vector<int> ids(CatsConfig::Map::LEVELS_COUNT_IN_CITY);
    std::iota(ids.begin(), ids.end(), 1);
    return ids;
  }
  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &CityModel::id}, JsonField{"title", &CityModel::title},
                      JsonField{"need_stars", &CityModel::need_stars},
                      JsonField{"levels_ids", &CityModel::levels_ids}};
  }
};

struct ConfigHavenModel {
  int level = 1;
  int level_capacity = CatsConfig::Haven::CATS_REQUIRED_TO_LEVEL_UP_BASIC;
  int background_id = 1;
  int slots_count = CatsConfig::Haven::SLOTS_COUNT_ON_LEVEL;
  RecordList<PrizeModel> prize_models;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"level", &ConfigHavenModel::level},
                      JsonField{"level_capacity", &ConfigHavenModel::level_capacity},
                      JsonField{"background_id", &ConfigHavenModel::background_id},
                      JsonField{"slots_count", &ConfigHavenModel::slots_count},
                      JsonField{"prize_models", &ConfigHavenModel::prize_models}};
  }
};

// In a cat kind: how many of a resource the cat needs. In a player's cat: how many were given.
struct CatRequirementsModel {
  int resource_id = 0;
  int resource_count = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"resource_id", &CatRequirementsModel::resource_id},
                      JsonField{"resource_count", &CatRequirementsModel::resource_count}};
  }
};

struct CatConfigModel {
  int cat_id = 0;
  RecordList<CatRequirementsModel> cat_requirements_models;
  int add_points = 0;  // stars paid when the cat is given to a family

  static constexpr auto Fields() {
    return std::tuple{JsonField{"cat_id", &CatConfigModel::cat_id},
                      JsonField{"cat_requirements_models", &CatConfigModel::cat_requirements_models},
                      JsonField{"add_points", &CatConfigModel::add_points}};
  }
};

struct BaseCatSphereModel {
  std::vector<int> position;  // x, y in board units; y grows downward from the top

  static constexpr auto Fields() { return std::tuple{JsonField{"position", &BaseCatSphereModel::position}}; }
};

struct BaseRopeModel {
  std::vector<int> from_to;  // indices of the two cat dots

  static constexpr auto Fields() { return std::tuple{JsonField{"from_to", &BaseRopeModel::from_to}}; }
};

struct LevelModel {
  int id = 0;
  int background_id = 0;
  std::vector<int> time_limit_config;  // star thresholds in seconds left, one per star
  int time_capacity = 0;               // round length in seconds
  RecordList<BaseCatSphereModel> base_cats_spheres_models;
  RecordList<BaseRopeModel> base_ropes_models;
  RecordList<PrizeModel> prizes_models;
  RecordList<PrizeModel> drop_boosters;
  int cat_id = 1;  // the kind (CatConfigModel.cat_id) of the cat a three-star win brings; absent: kind 1

  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &LevelModel::id},
                      JsonField{"background_id", &LevelModel::background_id},
                      JsonField{"time_limit_config", &LevelModel::time_limit_config},
                      JsonField{"time_capacity", &LevelModel::time_capacity},
                      JsonField{"base_cats_spheres_models", &LevelModel::base_cats_spheres_models},
                      JsonField{"base_ropes_models", &LevelModel::base_ropes_models},
                      JsonField{"prizes_models", &LevelModel::prizes_models},
                      JsonField{"drop_boosters", &LevelModel::drop_boosters},
                      JsonField{"cat_id", &LevelModel::cat_id}};
  }
};

struct ConfigDataModel {
  int config_version = 0;
  RecordList<ResourceConfigModel> resources_models;
  RecordList<BoosterConfigModel> boosters_models;
  RecordList<CityModel> city_models;
  RecordList<ConfigHavenModel> haven_models;
  RecordList<CatConfigModel> cats_models;
  RecordList<LevelModel> levels_models;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"config_version", &ConfigDataModel::config_version},
                      JsonField{"resources_models", &ConfigDataModel::resources_models},
                      JsonField{"boosters_models", &ConfigDataModel::boosters_models},
                      JsonField{"city_models", &ConfigDataModel::city_models},
                      JsonField{"haven_models", &ConfigDataModel::haven_models},
                      JsonField{"cats_models", &ConfigDataModel::cats_models},
                      JsonField{"levels_models", &ConfigDataModel::levels_models}};
  }
};

// Wraps one configuration; no file carries it, it follows the same JSON rules.
struct GameConfigModel {
  std::shared_ptr<ConfigDataModel> config_data_model = std::make_shared<ConfigDataModel>();

  static constexpr auto Fields() {
    return std::tuple{JsonField{"config_data_model", &GameConfigModel::config_data_model}};
  }
};
