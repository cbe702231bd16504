/*
 * Checks the game's configuration: the constant tables and settings of CatsConfig, and the
 * containers that hold records for resources, cities, havens, cats and levels. Most tests fill a
 * container through SetModels, then look records up by id and compare pointers to tell a stored
 * record from a copy or a default. Containers differ on a missing id: resources and cities give
 * null, havens and cats give a default record, and levels give an empty optional. The containers
 * are singletons, so each test loads its own records before its lookups. Tests that need random
 * draws or analytics create fixtures::Services first.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/i18n/strings.h"
#include "engine/services/settings.h"
#include "fixtures.h"
#include "game/data/CatModelsFactory.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/ConfigCitiesContainer.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/ConfigResourcesContainer.h"

namespace {

using fixtures::City;

TEST(CatsConfig, TablesHaveTheirEntries) {
  using CatsConfig::App;
  ASSERT_EQ(App::DATA_PATHS.size(), 7u);
  EXPECT_EQ(App::DATA_PATHS.at(App::DataTypes::Config), "config_data");
  EXPECT_EQ(App::DATA_PATHS.at(App::DataTypes::Cats), "cat_data");
  EXPECT_EQ(App::DATA_PATHS.at(App::DataTypes::Boosters), "boosters_data");
  EXPECT_EQ(App::ROUTES.at(App::Routes::PushToken), "/firebase");

  // Compared as a sequence, so this checks the order in which the map is walked as well as its
  // keys.
  std::vector<int> keys;
  for (const auto& [k, v] : CatsConfig::Resources::map) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<int>{1, 2, 3}));

  const auto& prize = CatsConfig::Haven::defaultLevelUpPrize;
  ASSERT_EQ(prize.size(), 3u);
  EXPECT_EQ(prize[0]->entity_type, "stars");
  EXPECT_EQ(prize[0]->count, 10);
  EXPECT_EQ(prize[2]->entity_type, "boosters");
  EXPECT_EQ(prize[2]->entity_id, 2);
  // The giveaway's names and texts are lists in the string table.
  EXPECT_EQ(engine::Strings::Instance().CountSeries(CatsConfig::Haven::CAT_NAME_KEY_PREFIX), 42);
  EXPECT_EQ(engine::Strings::Instance().CountSeries(CatsConfig::Haven::CAT_TEXT_KEY_PREFIX), 6);
}

TEST(CatsConfig, SettingsComeFromTheFileWithEnvironmentOverrides) {
  ::setenv("KNOTTY_PAWS_BACKEND_URL", "http://backend.test:9000/", 1);
  EXPECT_EQ(CatsConfig::App::REQUEST_URL(), "http://backend.test:9000");  // trailing slash dropped
  // Only the lengths are checked, so the configured values don't have to be repeated here.
  EXPECT_EQ(CatsConfig::App::REQUEST_SALT().size(), 11u);
  EXPECT_EQ(CatsConfig::App::ADS_APP_KEY().size(), 8u);
  EXPECT_FALSE(CatsConfig::App::PRIVACY_POLICY_URL().empty());
  ::unsetenv("KNOTTY_PAWS_BACKEND_URL");
}

// A page served over https may only call an https backend: requests that name
// no scheme take the settings' one.
TEST(CatsConfig, TheRequestSchemeIsTheBackendAddresses) {
  ::setenv("KNOTTY_PAWS_BACKEND_URL", "https://backend.test", 1);
  // The scheme follows the overridden address; it has no variable of its own in this test.
  EXPECT_EQ(CatsConfig::App::REQUEST_SCHEME(), "https");
  ::unsetenv("KNOTTY_PAWS_BACKEND_URL");
}

// The refused value has eleven characters, as many as the accepted salt in the test above, so it
// is not its length that gets it refused.
TEST(CatsConfig, AMalformedSaltIsRefusedWithoutShowingIt) {
  ::setenv("KNOTTY_PAWS_REQUEST_SALT", "short-salt!", 1);
  try {
    (void)CatsConfig::App::REQUEST_SALT();
    FAIL() << "expected a SettingsError";
  } catch (const engine::SettingsError& e) {
    // The message has to name the file and the key, so that the setting can be found, but must not
    // contain the value, since error texts may end up in logs.
    const std::string message = e.what();
    EXPECT_NE(message.find("settings.json"), std::string::npos) << message;
    EXPECT_NE(message.find("request_salt"), std::string::npos) << message;
    EXPECT_EQ(message.find("short-salt!"), std::string::npos) << message;
  }
  ::unsetenv("KNOTTY_PAWS_REQUEST_SALT");
}

// Ids are unique in the store. For 1, 2, 1, 3 the second record with id 1 takes the slot of the
// first, which gives food2, brush, pill and not brush, food2, pill.
TEST(ConfigStores, SetModelsReplacesWholeAndLaterDuplicateWinsAtFirstPlace) {
  auto& store = ConfigResourcesContainer::Instance();
  auto food = std::make_shared<ResourceConfigModel>(ResourceConfigModel{1, 10, 0});
  auto brush = std::make_shared<ResourceConfigModel>(ResourceConfigModel{2, 20, 0});
  auto food2 = std::make_shared<ResourceConfigModel>(ResourceConfigModel{1, 11, 0});
  auto pill = std::make_shared<ResourceConfigModel>(ResourceConfigModel{3, 30, 0});
  store.SetModels({food, brush, food2, pill});
  // The lists hold shared pointers, so this compares the identity of the records and not their
  // fields.
  EXPECT_EQ(store.GetModels(), (RecordList<ResourceConfigModel>{food2, brush, pill}));
  EXPECT_EQ(store.GetResourceConfigById(1), food2);  // the very record, not a copy

  // Nothing is merged with the earlier load: the new order is kept, and id 1, absent from this
  // list, is no longer found.
  store.SetModels({pill, brush});
  EXPECT_EQ(store.GetModels(), (RecordList<ResourceConfigModel>{pill, brush}));
  EXPECT_EQ(store.GetResourceConfigById(1), nullptr);
}

// A need_stars of 0 means not configured and is filled in on the returned copy as (id - 1) * 220,
// leaving the stored record alone.
TEST(ConfigCities, LookupCopiesAndFillsTheDefaultThreshold) {
  auto& cities = ConfigCitiesContainer::Instance();
  auto third = City(3, 0, {61, 62});
  cities.SetModels({City(1, 0, {1}), City(2, 500, {31}), third});

  auto copy = cities.GetCityConfigById(3);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->need_stars, 440);  // (3 - 1) * 220
  EXPECT_EQ(copy->levels_ids, third->levels_ids);
  EXPECT_EQ(third->need_stars, 0);  // the stored record is untouched
  EXPECT_NE(copy, third);
  EXPECT_NE(cities.GetCityConfigById(3), copy);  // a fresh copy on every call
  // A configured threshold wins over the formula, which would give (2 - 1) * 220 = 220 here.
  EXPECT_EQ(cities.GetCityConfigById(2)->need_stars, 500);
  // City 1 is also stored with 0, and the formula gives (1 - 1) * 220 = 0, so the first city needs
  // no stars.
  EXPECT_EQ(cities.GetCityConfigById(1)->need_stars, 0);
  EXPECT_EQ(cities.GetCityConfigById(4), nullptr);
  ASSERT_EQ(cities.GetCitiesModelsList().size(), 3u);
  // Unlike the lookup by id, the list hands out the stored records themselves, with need_stars
  // still unfilled.
  EXPECT_EQ(cities.GetCitiesModelsList()[2], third);
}

// A configured level returns the stored record, while each lookup of a missing level builds a new
// one.
TEST(ConfigHavens, MissingLevelsGetDefaultsSharingThePrizeRecords) {
  auto& havens = ConfigHavensContainer::Instance();
  auto configured = std::make_shared<ConfigHavenModel>();
  configured->level = 1;
  configured->level_capacity = 2;
  havens.SetModels({configured});
  EXPECT_EQ(havens.GetHavenConfigByLevel(1), configured);

  auto a = havens.GetHavenConfigByLevel(9);
  auto b = havens.GetHavenConfigByLevel(9);
  ASSERT_NE(a, b);
  EXPECT_EQ(a->level, 9);
  EXPECT_EQ(a->level_capacity, 7);
  EXPECT_EQ(a->slots_count, 6);
  EXPECT_EQ(a->background_id, 9);
  // Comparing vectors of shared pointers compares addresses, so the prize records are shared
  // between defaults; changing one through a default would change it for all of them.
  EXPECT_EQ(a->prize_models, CatsConfig::Haven::defaultLevelUpPrize);  // the same three records
  EXPECT_EQ(b->prize_models, a->prize_models);
  EXPECT_EQ(havens.GetModels().size(), 1u);  // defaults are not stored
}

TEST(ConfigHavens, RandomTextsDrawOverTheWholeList) {
  fixtures::Services services;
  // The scripted source clamps to the half-open range it is asked for, so the
  // second draw shows that the last element can be reached.
  services.scope.get().random = std::make_shared<engine::ScriptedRandom>(std::vector<int>{0, 1000, 0, 1000});
  auto& havens = ConfigHavensContainer::Instance();
  const engine::Strings& table = engine::Strings::Instance();
  // The getter returns a key and not a text; resolving it in a fixed language keeps the result
  // independent of the current one.
  EXPECT_EQ(table.Resolve("ru", havens.GetRandomCatNameKey(), {}), "Кекс");
  EXPECT_EQ(table.Resolve("ru", havens.GetRandomCatNameKey(), {}), "Кактус");
  EXPECT_EQ(table.Resolve("ru", havens.GetRandomCatMessageKey(), {}),
            "Хватает ночью за пятки, будь- те осторожны. Любит прятаться в вазе.");
  EXPECT_EQ(table.Resolve("ru", havens.GetRandomCatMessageKey(), {}),
            "Защитит ваш дом от мух, мышей и горшков с цветами. Если у вас уже есть собака, то её ждёт непростая жизнь...");
}

// A kind says how much of each resource a cat needs, and the factory turns it into a cat with a
// matching entry per need that counts what it has received, starting at 0.
TEST(ConfigCats, MissingKindsGetDefaultsAndFactoryStartsAtZero) {
  auto kind = std::make_shared<CatConfigModel>();
  kind->cat_id = 4;
  kind->cat_requirements_models = {fixtures::Need(3, 2)};
  ConfigCatsContainer::Instance().SetModels({kind});

  auto missing = ConfigCatsContainer::Instance().GetCatConfigById(7);
  ASSERT_EQ(missing->cat_requirements_models.size(), 3u);
  EXPECT_EQ(missing->cat_id, 7);
  EXPECT_EQ(missing->add_points, 5);
  // The default kind needs one each of resources 1, 2 and 3.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(missing->cat_requirements_models[i]->resource_id, i + 1);
    EXPECT_EQ(missing->cat_requirements_models[i]->resource_count, 1);
  }

  auto fromDefault = CatModelsFactory::GetCatModelById(7);
  // The factory goes through the same lookup, so even a kind missing from the configuration gives
  // a cat with three entries to fill.
  ASSERT_EQ(fromDefault->user_cat_satisfied_requirements_models.size(), 3u);
  EXPECT_EQ(fromDefault->user_cat_satisfied_requirements_models[2]->resource_id, 3);
  EXPECT_EQ(fromDefault->user_cat_satisfied_requirements_models[2]->resource_count, 0);

  auto fromConfig = CatModelsFactory::GetCatModelById(4);
  EXPECT_EQ(fromConfig->cat_id, 4);
  EXPECT_EQ(fromConfig->cat_uniq_id, 1);
  // Kind 4 lists a single need, two of resource 3, so the cat gets a single entry and not the
  // default three.
  ASSERT_EQ(fromConfig->user_cat_satisfied_requirements_models.size(), 1u);
  EXPECT_EQ(fromConfig->user_cat_satisfied_requirements_models[0]->resource_count, 0);
  EXPECT_EQ(kind->cat_requirements_models[0]->resource_count, 2);  // the kind's need is not the cat's entry
}

// The default kind outlives the expression that asked for it: walking the
// needs of a temporary lookup (as the cat page and the bot do) reads a live
// record, and a configuration that lacks the kind gives the same default again.
TEST(ConfigCats, TheDefaultKindIsOneRecordThatOutlivesTheLookup) {
  ConfigCatsContainer::Instance().SetModels({});
  int needs = 0, resources = 0;
  // Before C++23 the temporary pointer returned by the lookup is gone before the first pass of the
  // loop, so the record has to be kept alive elsewhere for the walk to be valid.
  for (const auto& need : ConfigCatsContainer::Instance().GetCatConfigById(8)->cat_requirements_models) {
    ++needs;
    resources += need->resource_id;
  }
  EXPECT_EQ(needs, 3);
  EXPECT_EQ(resources, 1 + 2 + 3);
  // Two lookups give the same pointer, unlike the havens, where each lookup of a missing level
  // makes a new record.
  EXPECT_EQ(ConfigCatsContainer::Instance().GetCatConfigById(8), ConfigCatsContainer::Instance().GetCatConfigById(8));
  EXPECT_TRUE(ConfigCatsContainer::Instance().GetModels().empty()) << "the default is not stored";

  // A configuration that lists the kind after all is what the lookup gives.
  auto listed = std::make_shared<CatConfigModel>();
  listed->cat_id = 8;
  // The default for kind 8 was already made above, so this also shows that an earlier default does
  // not hide a record loaded later.
  ConfigCatsContainer::Instance().SetModels({listed});
  EXPECT_EQ(ConfigCatsContainer::Instance().GetCatConfigById(8), listed);
}

TEST(ConfigLevels, PrizesAndBoosterGiftsByLevel) {
  // Created before the lookups so that the analytics event they send is recorded here.
  fixtures::Services services;
  auto withPrizes = std::make_shared<LevelModel>();
  withPrizes->id = 5;
  withPrizes->prizes_models = {std::make_shared<PrizeModel>(PrizeModel{"resources", 1, 2})};
  withPrizes->drop_boosters = {std::make_shared<PrizeModel>(PrizeModel{"boosters", 2, 1})};
  auto bare = std::make_shared<LevelModel>();
  bare->id = 3;
  ConfigLevelsContainer::Instance().SetModels({bare, withPrizes});
  auto& levels = ConfigLevelsContainer::Instance();

  // Level 3 exists but has no prizes: the result is empty and nothing is reported.
  EXPECT_FALSE(levels.GetPrizesByLevel(3).has_value());
  EXPECT_TRUE(services.analytics().events.empty());
  // Level 4 is not in the store at all; the result is empty too, but this case sends an error
  // event that names the level.
  EXPECT_FALSE(levels.GetPrizesByLevel(4).has_value());
  // The whole list is compared, so the lookup for level 3 must have added nothing and the one for
  // level 4 exactly one event.
  EXPECT_EQ(services.names(), (std::vector<std::string>{R"(errors {"prize_model_is_null_on_level_4":1})"}));

  auto prizes = levels.GetPrizesByLevel(5);
  ASSERT_TRUE(prizes.has_value());
  EXPECT_EQ(*prizes, withPrizes->prizes_models);
  // Booster gifts come from drop_boosters, apart from the level's prizes, and the stored records
  // are handed out.
  EXPECT_EQ(levels.GetBoostersOnLevel(5).value(), withPrizes->drop_boosters);
  EXPECT_FALSE(levels.GetBoostersOnLevel(3).has_value());  // empty gift
  EXPECT_FALSE(levels.GetBoostersOnLevel(99).has_value());
}

}  // namespace
