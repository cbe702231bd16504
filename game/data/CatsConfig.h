#pragma once
// The game's fixed numbers, names, routes and texts.
//
// Plain constants are compile-time. The dictionaries, name lists and the default
// level-up prize are built during static initialisation, before main and before
// any code of a file that includes this header, and never change afterwards.
// The build settings (backend address, signing salt, web links, ads key) come
// from assets/settings.json through engine::Settings, read once on first use
// (a function-local static, so concurrent first calls are safe); they are
// functions because reading them can fail with engine::SettingsError.
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/data/PrizeModel.h"

namespace CatsConfig {

class App {
 public:
  static constexpr bool DEBUG_ENABLED = false;
  // Rewarded ads are offered only while this is true; the debug panel may switch it.
  static inline bool ADS_ENABLED = true;
  static constexpr bool USE_STAGE = false;
  static inline const std::string BACKEND_API_VERSION = "v1";
  static inline const std::string DEVICE_DATA_FOLDER = "DeviceData/";

  enum class Routes : int { Config = 0, PushToken = 1 };
  enum class DataTypes : int { Config = 0, User = 1, Core = 2, Cats = 3, Haven = 4, Resources = 5, Boosters = 6 };

  static inline const std::map<Routes, std::string> ROUTES{
      {Routes::Config, "/config"},
      {Routes::PushToken, "/firebase"},
  };
  // Base names of the seven data texts, in data-type order.
  static inline const std::map<DataTypes, std::string> DATA_PATHS{
      {DataTypes::Config, "config_data"}, {DataTypes::User, "user_data"},
      {DataTypes::Core, "core_data"},     {DataTypes::Cats, "cat_data"},
      {DataTypes::Haven, "haven_data"},   {DataTypes::Resources, "resources_data"},
      {DataTypes::Boosters, "boosters_data"},
  };

  // Settings of the build (settings.json, overridable by environment variables).
  // A missing or malformed settings file, or a value of the wrong form, throws
  // engine::SettingsError naming the file and the setting (never its value).
  static const std::string& REQUEST_URL();         // "http://host:port", no trailing slash
  static std::string REQUEST_SCHEME();             // REQUEST_URL's scheme: "http" or "https"
  static const std::string& REQUEST_SALT();        // 11 ASCII letters and digits; never log it
  // The current language's own address when the settings give one
  // ("privacy_policy_url.en", KNOTTY_PAWS_PRIVACY_POLICY_URL_EN), else the one address.
  static const std::string& PRIVACY_POLICY_URL();
  static const std::string& GOOGLE_PLAY_LINK();
  static const std::string& ADS_APP_KEY();         // 8 lowercase hexadecimal characters
};

class Boosters {
 public:
  static constexpr int BOOSTER_TYPE_CUT_THE_ROPE = 1;
  static constexpr int BOOSTER_TYPE_TIME = 2;
};

class Core {
 public:
  // Levels below this pay no level prizes.
  static constexpr int MIN_LEVEL_FOR_REWARDS = 4;
};

class Map {
 public:
  static constexpr int STARS_NEEDED_TO_UNLOCK_NEXT_CITY = 220;
  static constexpr int LEVELS_COUNT_IN_CITY = 30;
};

class PrizeTypes {
 public:
  static inline const std::string PRIZE_TYPE_RESOURCES = "resources";
  static inline const std::string PRIZE_TYPE_BOOSTERS = "boosters";
  static inline const std::string PRIZE_TYPE_STARS = "stars";
};

class Resources {
 public:
  static constexpr int RESOURCE_TYPE_FOOD = 1;
  static constexpr int RESOURCE_TYPE_HAIRBRUSH = 2;
  static constexpr int RESOURCE_TYPE_PILL = 3;
  static inline const std::string RESOURCE_NAME_FOOD = "Food";
  static inline const std::string RESOURCE_NAME_HAIRBRUSH = "Hairbrush";
  static inline const std::string RESOURCE_NAME_PILL = "Pill";
  static inline const std::map<int, std::string> map{
      {RESOURCE_TYPE_FOOD, RESOURCE_NAME_FOOD},
      {RESOURCE_TYPE_HAIRBRUSH, RESOURCE_NAME_HAIRBRUSH},
      {RESOURCE_TYPE_PILL, RESOURCE_NAME_PILL},
  };
};

class Haven {
 public:
  static constexpr int REWARD_STARS_PER_CAT_SAVED = 5;
  static constexpr int REWARD_STARS_PER_LEVEL_UP = 10;
  static constexpr int REWARD_BOOSTERS_PER_LEVEL_UP = 2;
  static constexpr int SLOTS_COUNT_ON_LEVEL = 6;
  static constexpr int RESOURCE_REQUIRED_TO_SATISFY_CAT = 1;
  static constexpr int CATS_REQUIRED_TO_LEVEL_UP_FIRST_TIME = 2;  // read by no rule: capacities come from config
  static constexpr int CATS_REQUIRED_TO_LEVEL_UP_BASIC = 7;

  // Names and texts drawn at random for a cat being given away: lists in the
  // string table, "<prefix>0", "<prefix>1", ... (their length is the table's).
  static inline const std::string CAT_NAME_KEY_PREFIX = "shelter.cat_name.";
  static inline const std::string CAT_TEXT_KEY_PREFIX = "shelter.cat_text.";
  // The prizes of a shelter level without configuration: stars first, then each booster.
  // Every generated shelter level holds these same three records.
  static inline const RecordList<PrizeModel> defaultLevelUpPrize{
      std::make_shared<PrizeModel>(PrizeModel{"stars", 1, REWARD_STARS_PER_LEVEL_UP}),
      std::make_shared<PrizeModel>(PrizeModel{"boosters", 1, REWARD_BOOSTERS_PER_LEVEL_UP}),
      std::make_shared<PrizeModel>(PrizeModel{"boosters", 2, REWARD_BOOSTERS_PER_LEVEL_UP}),
  };
};

class Sound {
 public:
  static inline const std::string BOOSTER_TIMER = "booster_timer";
  static inline const std::string BOOSTER_CUT_ROPE = "cut_rope";
  static inline const std::string SHELTER_FLASH = "shelter_flash_sound";
  static inline const std::string SHELTER_LEAFS = "shelter_leafs";
  static inline const std::string SHELTER_BEFORE_FAMILY = "shelter_before_family";
  static inline const std::string SHELTER_FAMILY = "shelter_family";
  static inline const std::string SHELTER_PROGRESS_BAR = "shelter_progress_bar";
  static inline const std::string SHELTER_CAT_READY = "shelter_cat_ready";
  static inline const std::string SHELTER_CAT_ACTION = "shelter_cat_action";
  static inline const std::string SHELTER_SLOT_TAP = "shelter_slot_tap";
  static inline const std::string SHELTER_NO_SPACE = "shelter_no_space";
  // A tap on something still locked: a level, a city, the end of the cities.
  static inline const std::string NOT_YET = "not_yet";
  static inline const std::string CORE_START_COUNTDOWN = "round_start_countdown";
  static inline const std::string CORE_START_COUNTDOWN_FINAL = "round_start_countdown_final";
  static inline const std::string VICTORY_CAT_SOUND = "victory_cat_sound";
  static inline const std::string COMICS_THEME = "comics_theme";
  static inline const std::string COMICS_TAP = "comics_tap";
  static inline const std::string LOBBY_THEME = "lobby_theme";
  static inline const std::string CORE_VICTORY = "core_victory";
  static inline const std::string VICTORY_SCREEN = "victory_screen";
  // A round plays the theme of its level's city; cities past the fifth take the themes round again.
  static inline const std::string CORE_THEME_CITY_1 = "core_theme_city_1";
  static inline const std::string CORE_THEME_CITY_2 = "core_theme_city_2";
  static inline const std::string CORE_THEME_CITY_3 = "core_theme_city_3";
  static inline const std::string CORE_THEME_CITY_4 = "core_theme_city_4";
  static inline const std::string CORE_THEME_CITY_5 = "core_theme_city_5";
  static const std::string& CoreThemeOfCity(int cityId) {
    static const std::string* const themes[] = {&CORE_THEME_CITY_1, &CORE_THEME_CITY_2, &CORE_THEME_CITY_3,
                                                &CORE_THEME_CITY_4, &CORE_THEME_CITY_5};
    const int n = static_cast<int>(std::size(themes));
    return *themes[((cityId - 1) % n + n) % n];
  }
  static inline const std::string SHELTER_THEME = "shelter_theme";
  static inline const std::string CAT_TAP = "cat_tap";
  static inline const std::string RESOURCE_GOT = "resource_got";
  static inline const std::string CITY_UNLOCKED = "city_unlocked";
  static inline const std::string ROUND_BUTTON = "round_button";
  static inline const std::string PAPER_BUTTON = "paper_button";
  static inline const std::string STANDARD_BUTTON = "standard_button";
  static inline const std::string STARS_PULSE = "stars_pulse";
  static inline const std::string ADD_POINTS = "add_points";
  static inline const std::string GIFT_BOOSTER = "gift_booster";
  static inline const std::string CITY_SWIPE = "city_swipe";
  static inline const std::string AFTER_REWARD = "after_reward";
  static inline const std::string CAT_DRAG_TO_IDLE = "cat_drag_to_idle";
};

}  // namespace CatsConfig
