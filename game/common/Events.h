/*
 * Gives senders one shared spelling for each analytics group and name, and a small group-and-name
 * pair that scene data can fill through Describe. The constants are plain strings: nothing here
 * ties a name to its group, so the caller has to pair them correctly. A name with a placeholder
 * must pass through Fill before it is sent, while the per-level new-user names are bases that the
 * caller extends itself. The text of a constant is what the analytics receive, so changing it
 * starts a new event and ends the old count.
 */
#pragma once
// The catalogue of analytics event groups and names, and an event configured as data.
//
// An event is sent as the analytics event named by its group with the
// parameter tree { name: count } (StatisticIncrement). Names with a
// placeholder ("{VALUE}", or an X segment as in "map_level_X_started") are
// completed with Events::Fill. Scene objects hold Events instances with a
// group and a name set in the scene.
#include <string>
#include <string_view>

#include "engine/object/type_info.h"

class Events {
 public:
  // Has to be spelled out, since the constructor below would otherwise suppress it. Both strings
  // start empty.
  Events() = default;
  // Sets the name only; the group stays empty until it is assigned. Being explicit, it keeps a
  // bare string from turning into an event unnoticed.
  explicit Events(std::string name) : eventName(std::move(name)) {}

  std::string eventGroup;
  // May hold a pattern. Nothing in this class fills it in place, so a placeholder here needs a
  // call to Fill, which returns a new string.
  std::string eventName;

  // An event configured in a scene file: {"eventGroup": "lobby", "eventName": "lobby_opened"}.
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    // The quoted keys are the scene file's format, independent of the member names. Renaming a key
    // means changing the scenes that use it.
    f("eventGroup", &Events::eventGroup);
    f("eventName", &Events::eventName);
  }

  // The pattern with its placeholder ("{VALUE}", else the X of an "_X_" or
  // trailing "_X" segment) replaced by value in decimal.
  static std::string Fill(std::string_view pattern, int value);

  // --- groups ---
  static inline const std::string GROUP_LOBBY = "lobby";
  // The text sent is "result_scene", not the constant's own wording; look for that in the
  // analytics.
  static inline const std::string GROUP_VICTORY_SCREEN = "result_scene";
  static inline const std::string GROUP_BETWEEN_LEVELS = "between_levels";
  static inline const std::string GROUP_MAP = "map";
  static inline const std::string GROUP_HAVEN = "haven";
  static inline const std::string GROUP_HAVEN_USERS = "haven_users";
  static inline const std::string GROUP_PROGRESS = "progress";
  static inline const std::string GROUP_TUTORIALS = "tutorials";
  // Names of this group carry no common prefix, so an error name does not show its group by
  // itself.
  static inline const std::string GROUP_ERRORS = "errors";
  static inline const std::string GROUP_ADS = "ads";
  // Several names here mirror an event of another group under a "new_users_" prefix. They are
  // separate names, so sending one does not count the other.
  static inline const std::string GROUP_NEW_USERS = "new_users";

  // --- lobby ---
  static inline const std::string LOBBY_OPENED = "lobby_opened";
  // Lobby names repeat the group's text as their prefix, so they can still be told apart when read
  // without the group.
  static inline const std::string LOBBY_PLAY_CLICKED = "lobby_play_clicked";
  static inline const std::string LOBBY_LOCKED_CARD_CLICKED = "lobby_locked_card_clicked";
  static inline const std::string LOBBY_HAVEN_CLICKED = "lobby_haven_clicked";
  // On and off are two names because the event carries only a name and a count, with no room for
  // the new state.
  static inline const std::string LOBBY_SOUND_TURNED_OFF = "lobby_sound_turned_off";
  static inline const std::string LOBBY_SOUND_TURNED_ON = "lobby_sound_turned_on";

  // --- result_scene ---
  // "comleted" (sic) is how the first-play names are spelled in the analytics.
  static inline const std::string RESULT_SCENE_OPENED = "result_scene_opened";
  static inline const std::string RESULT_SCENE_GOT_CAT = "result_scene_got_cat";
  // A name built from a star count must handle the plural too: "1_star", but "2_stars" and
  // "3_stars".
  static inline const std::string RESULT_SCENE_LEVEL_COMLETED_1_STAR = "result_scene_level_comleted_1_star";
  static inline const std::string RESULT_SCENE_LEVEL_COMLETED_2_STARS = "result_scene_level_comleted_2_stars";
  static inline const std::string RESULT_SCENE_LEVEL_COMLETED_3_STARS = "result_scene_level_comleted_3_stars";
  // The rerun names are spelled "completed", so they cannot be made by inserting "rerun" into the
  // first-play names above.
  static inline const std::string RESULT_SCENE_LEVEL_COMPLETED_RERUN_1_STAR = "result_scene_level_completed_rerun_1_star";
  static inline const std::string RESULT_SCENE_LEVEL_COMPLETED_RERUN_2_STARS = "result_scene_level_completed_rerun_2_stars";
  static inline const std::string RESULT_SCENE_LEVEL_COMPLETED_RERUN_3_STARS = "result_scene_level_completed_rerun_3_stars";
  // The 1 is a fixed part of the name, not a placeholder: Fill would return this text unchanged.
  // Each resource number needs its own constant.
  static inline const std::string RESULT_SCENE_RESOURCE_1_DROPPED = "result_scene_resource_1_dropped";
  static inline const std::string RESULT_SCENE_RESOURCE_2_DROPPED = "result_scene_resource_2_dropped";
  static inline const std::string RESULT_SCENE_RESOURCE_3_DROPPED = "result_scene_resource_3_dropped";
  static inline const std::string RESULT_SCENE_PAW_GIFT_DROPPED = "result_scene_paw_gift_dropped";
  static inline const std::string RESULT_SCENE_TAKE_BUTTON_CLICKED = "result_scene_take_button_clicked";
  static inline const std::string RESULT_SCENE_MAP_BUTTON_CLICKED = "result_scene_map_button_clicked";

  // --- between_levels ---
  static inline const std::string BETWEEN_LEVELS_SCREEN_OPENED = "between_levels_screen_opened";
  static inline const std::string BETWEEN_LEVELS_HAVEN_OPENED_NOT_FULL = "between_levels_haven_opened_not_full";
  // Full and not full are separate names, so the caller has to test the shelter's state before
  // choosing one.
  static inline const std::string BETWEEN_LEVELS_HAVEN_OPENED_FULL = "between_levels_haven_opened_full";
  static inline const std::string BETWEEN_LEVELS_MAP_OPENED = "between_levels_map_opened";
  static inline const std::string BETWEEN_LEVELS_REPLAY_CLICKED = "between_levels_replay_clicked";
  static inline const std::string BETWEEN_LEVELS_PLAY_NEXT_CLICKED = "between_levels_play_next_clicked";

  // --- map ---
  static inline const std::string MAP_OPENED = "map_opened";
  static inline const std::string MAP_PLAY_CLICKED = "map_play_clicked";
  static inline const std::string MAP_NEXT_CITY_CLICKED = "map_next_city_clicked";
  static inline const std::string MAP_CITY_UNLOCKED = "map_city_unlocked";
  // Fill with 12 gives "map_level_12_started". Sent unfilled, the starts of different levels would
  // fall together under one name containing a literal X.
  static inline const std::string MAP_LEVEL_X_STARTED = "map_level_X_started";
  static inline const std::string MAP_HAVEN_OPENED_NOT_FULL = "map_haven_opened_not_full";
  // The same split as in between_levels but with the map's prefix, which keeps the two ways into
  // the haven apart in the counts.
  static inline const std::string MAP_HAVEN_OPENED_FULL = "map_haven_opened_full";
  static inline const std::string MAP_ALL_LEVELS_ANY_STARS_NOT_ENOUGH = "map_all_levels_any_stars_not_enough";
  static inline const std::string MAP_ALL_LEVELS_3_STARS_NOT_ENOUGH = "map_all_levels_3_stars_not_enough";

  // --- haven ---
  static inline const std::string HAVEN_SLOTS_SCREEN_OPENED = "haven_slots_screen_opened";
  static inline const std::string HAVEN_SLOTS_SCREEN_PLAY = "haven_slots_screen_play";
  static inline const std::string HAVEN_SLOTS_SCREEN_FIND_HOME_CLICKED = "haven_slots_screen_find_home_clicked";
  static inline const std::string HAVEN_PREPARE_SCREEN_OPENED = "haven_prepare_screen_opened";
  // As with the dropped resources, the number is literal and picks the constant rather than being
  // filled in.
  static inline const std::string HAVEN_RESOURCE_1_USED = "haven_resource_1_used";
  static inline const std::string HAVEN_RESOURCE_2_USED = "haven_resource_2_used";
  static inline const std::string HAVEN_RESOURCE_3_USED = "haven_resource_3_used";
  static inline const std::string HAVEN_CAT_READY = "haven_cat_ready";
  static inline const std::string HAVEN_PREPARE_SCREEN_FIND_HOME_CLICKED = "haven_prepare_screen_find_home_clicked";
  static inline const std::string HAVEN_POPUP_NOT_ENOUGH_LOAD = "haven_popup_not_enough_load";
  static inline const std::string HAVEN_POPUP_NOT_ENOUGH_PLAY = "haven_popup_not_enough_play";
  static inline const std::string HAVEN_LEVEL_UP_SCREEN_OPENED = "haven_level_up_screen_opened";
  static inline const std::string HAVEN_LEVEL_UP_REWARDS_TAKEN = "haven_level_up_rewards_taken";
  static inline const std::string HAVEN_REWARDS_SCREEN_OPENED = "haven_rewards_screen_opened";
  static inline const std::string HAVEN_REWARDS_SCREEN_TAKE_BUTTON_CLICKED = "haven_rewards_screen_take_button_clicked";

  // --- haven_users ---
  static inline const std::string HAVEN_USERS_ENTERED_VALUE_TIMES = "haven_users_entered_{VALUE}_times";

  // --- progress ---
  static inline const std::string PROGRESS_LEVEL_LOADED = "progress_level_loaded";
  // Says nothing about stars. The star names below are events of their own, so sending one of them
  // adds nothing to this count.
  static inline const std::string PROGRESS_LEVEL_COMPLETED = "progress_level_completed";
  // Spelled "completed" here, unlike the first-play names of result_scene; the two sets cannot
  // share one text with the prefix swapped.
  static inline const std::string PROGRESS_LEVEL_COMPLETED_1_STAR = "progress_level_completed_1_star";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_2_STARS = "progress_level_completed_2_stars";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_3_STARS = "progress_level_completed_3_stars";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_1_STAR = "progress_level_completed_rerun_1_star";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_2_STARS = "progress_level_completed_rerun_2_stars";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_3_STARS = "progress_level_completed_rerun_3_stars";
  // Begins with the whole text of the matching rerun name and adds "_started", so a search by
  // prefix finds both. Compare full names to tell them apart.
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_1_STAR_STARTED = "progress_level_completed_rerun_1_star_started";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_2_STARS_STARTED = "progress_level_completed_rerun_2_stars_started";
  static inline const std::string PROGRESS_LEVEL_COMPLETED_RERUN_3_STARS_STARTED = "progress_level_completed_rerun_3_stars_started";
  static inline const std::string PROGRESS_LEVEL_RERUN_FROM_PAUSE = "progress_level_rerun_from_pause";
  static inline const std::string PROGRESS_PAUSE_OPENED = "progress_pause_opened";
  static inline const std::string PROGRESS_MAP_FROM_PAUSE = "progress_map_from_pause";
  static inline const std::string PROGRESS_SCISSORS_USED = "progress_scissors_used";
  static inline const std::string PROGRESS_TIMER_USED = "progress_timer_used";
  // A different event from the timer's use above; the two counts need not agree.
  static inline const std::string PROGRESS_TIMER_CLICK = "progress_timer_click";

  // --- tutorials ---
  static inline const std::string TUTORIALS_LOADING = "tutorials_loading";
  static inline const std::string TUTORIALS_POLICY_LOAD = "tutorials_policy_load";
  static inline const std::string TUTORIALS_POLICY_ACCEPT = "tutorials_policy_accept";
  static inline const std::string TUTORIALS_GIVE_ME_FIVE_LOADED = "tutorials_give_me_five_loaded";
  static inline const std::string TUTORIALS_GIVE_ME_FIVE_CLICKED = "tutorials_give_me_five_clicked";
  // The X stands between underscores, so Fill with 2 gives "tutorials_comics_page_2_loaded".
  static inline const std::string TUTORIALS_COMICS_PAGE_X_LOADED = "tutorials_comics_page_X_loaded";
  // Fill this with the same page number as the loaded name, or the two counts of a page cannot be
  // compared.
  static inline const std::string TUTORIALS_COMICS_PAGE_X_CLICKED = "tutorials_comics_page_X_clicked";
  static inline const std::string TUTORIALS_COMICS_SKIP_CLICKED = "tutorials_comics_skip_clicked";
  static inline const std::string TUTORIALS_CORE_TUTORIAL_LOADED = "tutorials_core_tutorial_loaded";
  static inline const std::string TUTORIALS_TIME_BOOSTER_TUTORIAL_LOADED = "tutorials_time_booster_tutorial_loaded";
  static inline const std::string TUTORIALS_HAVEN_SLOTS_TUTORIAL_LOADED = "tutorials_haven_slots_tutorial_loaded";
  static inline const std::string TUTORIALS_HAVEN_PREPARE_TUTORIAL_LOADED = "tutorials_haven_prepare_tutorial_loaded";

  // --- errors ---
  static inline const std::string PRIZE_MODEL_IS_NULL_ON_LEVEL_VALUE = "prize_model_is_null_on_level_{VALUE}";
  // Has no placeholder, unlike the other error name, so it can be sent as it stands.
  static inline const std::string INVALID_JSON_FROM_BACKEND = "invalid_json_from_backend";

  // --- ads ---
  static inline const std::string ADS_REWARDED_SHOW = "ads_rewarded_show";
  static inline const std::string ADS_REWARDED_ERROR = "ads_rewarded_error";
  // The ironSource names cover the start and the success of a show and of a load, with no failure
  // name among them. An attempt that does not succeed appears only as a start without its success.
  static inline const std::string IRONSOURCE_REWARDED_SHOW_START = "ironsource_rewarded_show_start";
  static inline const std::string IRONSOURCE_REWARDED_SHOW_SUCCESS = "ironsource_rewarded_show_success";
  static inline const std::string IRONSOURCE_REWARDED_LOAD_START = "ironsource_rewarded_load_start";
  static inline const std::string IRONSOURCE_REWARDED_LOAD_SUCCESS = "ironsource_rewarded_load_success";

  // --- new_users ---
  // Bases of the per-level names "new_users_level_loaded_<level>" and "new_users_level_completed_<level>".
  static inline const std::string NEW_USERS_LEVEL_LOADED = "new_users_level_loaded";
  // Fill cannot complete this base, as it holds no placeholder. The caller appends an underscore
  // and the level: level 3 gives "new_users_level_completed_3".
  static inline const std::string NEW_USERS_LEVEL_COMPLETED = "new_users_level_completed";
  static inline const std::string NEW_USERS_TIMER_USED = "new_users_timer_used";
  static inline const std::string NEW_USERS_TUTORIALS_LOADING = "new_users_tutorials_loading";
  // Drops the "tutorials_" part of the event it mirrors, while the loading name above keeps it.
  // The mirrored names therefore cannot be derived by adding a prefix and are listed in full.
  static inline const std::string NEW_USERS_POLICY_LOAD = "new_users_policy_load";
  static inline const std::string NEW_USERS_POLICY_ACCEPT = "new_users_policy_accept";
  static inline const std::string NEW_USERS_GIVE_ME_FIVE_LOADED = "new_users_give_me_five_loaded";
  static inline const std::string NEW_USERS_GIVE_ME_FIVE_CLICKED = "new_users_give_me_five_clicked";
  static inline const std::string NEW_USERS_TIME_BOOSTER_TUTORIAL_LOADED = "new_users_time_booster_tutorial_loaded";
  static inline const std::string NEW_USERS_MAP_OPENED = "new_users_map_opened";
  // Mirrors "haven_slots_screen_play" without the "haven_" part.
  static inline const std::string NEW_USERS_SLOTS_SCREEN_PLAY = "new_users_slots_screen_play";
  static inline const std::string NEW_USERS_SLOTS_SCREEN_FIND_HOME_CLICKED = "new_users_slots_screen_find_home_clicked";
  static inline const std::string NEW_USERS_REWARDS_TAKE_BUTTON_CLICKED = "new_users_rewards_take_button_clicked";
  // Keeps "haven_", unlike the slots screen names above, and drops "tutorials_" instead.
  static inline const std::string NEW_USERS_HAVEN_SLOTS_TUTORIAL_LOADED = "new_users_haven_slots_tutorial_loaded";
  static inline const std::string NEW_USERS_VICTORY_SCREEN_TO_CAT_SHELTER = "new_users_victory_screen_to_cat_shelter";
  // Carries no resource number, so this count alone cannot tell which resource was given.
  static inline const std::string NEW_USERS_RESOURCE_GIVEN = "new_users_resource_given";
};
