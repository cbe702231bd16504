#pragma once
// The player's state: one record per data text (user, core, cats, haven,
// resources, boosters), plus the aggregate UserStatesDataModel.
//
// Same conventions as ConfigModels.h. Three CatModel fields keep camel-case
// keys: catSaved, shelterSlotId, isNew.
#include <memory>
#include <optional>
#include <string>

#include "game/data/ConfigModels.h"
#include "game/data/JsonField.h"

struct UserModel {
  std::string device_id;  // overwritten with this device's identifier when the record is stored
  bool tutorial_completed = false;
  bool is_first_run = false;
  bool is_comics_active = false;
  bool is_policy_accepted = false;
  bool resource_given = false;
  int haven_enter_count = 0;
  bool sound_active = true;
  // The language the player chose on the language switch ("ru", "en"); absent
  // until they choose, and then not written, so older files read and write as before.
  std::optional<std::string> language;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"device_id", &UserModel::device_id},
                      JsonField{"tutorial_completed", &UserModel::tutorial_completed},
                      JsonField{"is_first_run", &UserModel::is_first_run},
                      JsonField{"is_comics_active", &UserModel::is_comics_active},
                      JsonField{"is_policy_accepted", &UserModel::is_policy_accepted},
                      JsonField{"resource_given", &UserModel::resource_given},
                      JsonField{"haven_enter_count", &UserModel::haven_enter_count},
                      JsonField{"sound_active", &UserModel::sound_active},
                      JsonField{"language", &UserModel::language}};
  }
};

// UserCoreProgressContainer builds this record by position as level, stars, cat. Reordering the
// members would compile and silently swap the values, since all three are int.
struct LevelProgressModel {
  int level_id = 0;
  int stars = 0;    // best result, at most 3
  int got_cat = 0;  // 1 once a cat was obtained on the level

  static constexpr auto Fields() {
    return std::tuple{JsonField{"level_id", &LevelProgressModel::level_id},
                      JsonField{"stars", &LevelProgressModel::stars},
                      JsonField{"got_cat", &LevelProgressModel::got_cat}};
  }
};

// Loaded and produced by UserCoreProgressContainer, which turns the list into a dictionary by
// level and back.
struct UserCoreProgressModel {
  // May hold null entries, which are skipped on loading. A level never played has no entry at all.
  RecordList<LevelProgressModel> level_progress;
  // Both levels start at 1 here, while the container's own fields start at 0 until a model is set,
  // so level 1 is open only after loading.
  int max_level = 1;
  int active_level = 1;
  int free_stars = 0;
  int active_city_id = 1;
  // Highest opened city, not a count of single unlocks: with 3 stored here, cities 1 to 3 are
  // open.
  int opened_city = 1;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"level_progress", &UserCoreProgressModel::level_progress},
                      JsonField{"max_level", &UserCoreProgressModel::max_level},
                      JsonField{"active_level", &UserCoreProgressModel::active_level},
                      JsonField{"free_stars", &UserCoreProgressModel::free_stars},
                      JsonField{"active_city_id", &UserCoreProgressModel::active_city_id},
                      JsonField{"opened_city", &UserCoreProgressModel::opened_city}};
  }
};

// One cat of the player, with what it has been given and its place in the shelter.
struct CatModel {
  int cat_id = 1;
  int cat_uniq_id = 1;
  RecordList<CatRequirementsModel> user_cat_satisfied_requirements_models;  // given so far, per requirement
  int haven_slot_id = 0;
  bool catSaved = false;  // given to a family; removed when the shelter is left
  // Positions start at 1, so the default 0 is no position in the list.
  int shelterSlotId = 0;  // position in the shelter's list, from 1
  bool isNew = false;     // not yet shown in the shelter's list

  static constexpr auto Fields() {
    return std::tuple{JsonField{"cat_id", &CatModel::cat_id},
                      JsonField{"cat_uniq_id", &CatModel::cat_uniq_id},
                      JsonField{"user_cat_satisfied_requirements_models",
                                &CatModel::user_cat_satisfied_requirements_models},
                      JsonField{"haven_slot_id", &CatModel::haven_slot_id},
                      JsonField{"catSaved", &CatModel::catSaved},
                      JsonField{"shelterSlotId", &CatModel::shelterSlotId},
                      JsonField{"isNew", &CatModel::isNew}};
  }
};

// Wraps the list in an object, so that the JSON text has the key "cats" at its top and not a bare
// array.
struct CatsModel {
  RecordList<CatModel> cats;

  static constexpr auto Fields() { return std::tuple{JsonField{"cats", &CatsModel::cats}}; }
};

// UserHavenContainer::GetModel fills this by position as level, cats saved, extra slots; keep the
// members in that order.
struct UserHavenModel {
  int level = 1;
  int cats_saved_on_level = 0;
  int add_slots = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"level", &UserHavenModel::level},
                      JsonField{"cats_saved_on_level", &UserHavenModel::cats_saved_on_level},
                      JsonField{"add_slots", &UserHavenModel::add_slots}};
  }
};

// ModelsOf creates this from {id, count}, so id must stay the first member. A negative count is
// possible, because resources are not held at 0.
struct ResourceModel {
  int id = 0;
  int count = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &ResourceModel::id}, JsonField{"count", &ResourceModel::count}};
  }
};

struct ResourcesModel {
  RecordList<ResourceModel> resources;

  static constexpr auto Fields() { return std::tuple{JsonField{"resources", &ResourcesModel::resources}}; }
};

// Has the same shape as ResourceModel and is built by the same template from {id, count}; its
// count is kept at 0 or above when the booster store changes it.
struct BoosterModel {
  int id = 0;
  int count = 0;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"id", &BoosterModel::id}, JsonField{"count", &BoosterModel::count}};
  }
};

// The object around the booster list, with the list under the key "boosters".
struct BoostersModel {
  RecordList<BoosterModel> boosters;

  static constexpr auto Fields() { return std::tuple{JsonField{"boosters", &BoostersModel::boosters}}; }
};

// The whole player state in one record; no file carries it, it follows the same JSON rules.
struct UserStatesDataModel {
  // The three lists start empty, which is a valid state for a player who owns nothing.
  RecordList<CatModel> user_cats_models;
  // Created with defaults and not left null, so a fresh aggregate can be read at once. Copying the
  // aggregate copies only the pointers, and both copies then share these two records.
  std::shared_ptr<UserCoreProgressModel> user_core_progress_model = std::make_shared<UserCoreProgressModel>();
  std::shared_ptr<UserHavenModel> user_haven_model = std::make_shared<UserHavenModel>();
  RecordList<ResourceModel> user_resources_models;
  RecordList<BoosterModel> user_boosters_models;

  static constexpr auto Fields() {
    return std::tuple{JsonField{"user_cats_models", &UserStatesDataModel::user_cats_models},
                      JsonField{"user_core_progress_model", &UserStatesDataModel::user_core_progress_model},
                      JsonField{"user_haven_model", &UserStatesDataModel::user_haven_model},
                      JsonField{"user_resources_models", &UserStatesDataModel::user_resources_models},
                      JsonField{"user_boosters_models", &UserStatesDataModel::user_boosters_models}};
  }
};
