/*
 * Pins down how JsonMapper turns records into JSON text and back. Typed tests run the same
 * round-trip and empty-input checks over a list of record types, using a filler driven by each
 * record's own field list. The remaining tests compare against literal JSON and exact error
 * messages, which fixes key names, key order, defaults and the wording of refusals. Read has three
 * outcomes throughout: an error, success with a record, and success without one, so the tests
 * check ok() before they look at the value.
 */
#include "game/data/JsonMapper.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <type_traits>

#include "game/data/ConfigModels.h"
#include "game/data/UserModels.h"

namespace {

// Fills every field of a record with a value unlike its default, walking the
// record's own field list, so a round trip exercises every key of every type.
struct Filler {
  // One counter serves the whole walk, nested records included, so the numbers drawn from it
  // differ and a value read into the wrong field shows up in the text.
  int next = 7;
  void Fill(int& v) { v = next++; }
  // Flipping, rather than setting true, also changes fields such as sound_active that default to
  // true.
  void Fill(bool& v) { v = !v; }
  // Mixes a non-ASCII letter, a quote and a backslash, so both UTF-8 and escaping are exercised.
  void Fill(std::string& v) { v = "т" + std::to_string(next++) + "\"\\"; }
  // Braced elements are evaluated left to right: with next at 7 the list is 7, -8, INT_MAX,
  // INT_MIN, and next ends at 9.
  void Fill(std::vector<int>& v) { v = {next++, -next++, INT_MAX, INT_MIN}; }
  // The optional must hold a string before the string overload can write into it.
  void Fill(std::optional<std::string>& v) {
    v.emplace();
    Fill(*v);
  }
  // Recurses into a fresh record, which ends only because no record type contains itself, directly
  // or through others.
  template <class R>
  void Fill(std::shared_ptr<R>& r) {
    r = std::make_shared<R>();
    Record(*r);
  }
  template <class R>
  void Fill(std::vector<std::shared_ptr<R>>& list) {
    list.clear();
    // Two elements make the reader go past index 0; each starts as a null pointer that the
    // overload above replaces.
    for (int i = 0; i < 2; ++i) {
      list.push_back(nullptr);
      Fill(list.back());
    }
  }
  template <class R>
  void Record(R& r) {
    // Unpacks the tuple of field descriptors and fills the fields in list order, choosing the
    // overload by member type. A field of a type without an overload fails to compile here, so a
    // new kind of field cannot go untested unnoticed.
    std::apply([&](const auto&... f) { (Fill(r.*(f.member)), ...); }, R::Fields());
  }
};

template <class R>
class EveryRecord : public ::testing::Test {};
using RecordTypes =
    ::testing::Types<ConfigDataModel, ResourceConfigModel, BoosterConfigModel, CityModel, ConfigHavenModel,
                     CatConfigModel, CatRequirementsModel, LevelModel, BaseCatSphereModel, BaseRopeModel, PrizeModel,
                     UserModel, UserCoreProgressModel, LevelProgressModel, CatModel, CatsModel, UserHavenModel,
                     ResourceModel, ResourcesModel, BoosterModel, BoostersModel, UserStatesDataModel, GameConfigModel>;
// Each TYPED_TEST below runs once per type in RecordTypes; a new record is covered only after it
// is added to that list.
TYPED_TEST_SUITE(EveryRecord, RecordTypes);

// Compares text with text, so records need no equality operator. A key that Write itself left out
// would not show here; the tests with literal JSON pin the keys.
TYPED_TEST(EveryRecord, RoundTripKeepsEveryField) {
  TypeParam filled;
  Filler{}.Record(filled);
  const std::string text = JsonMapper::Write(filled);
  // Without this guard, a filler that did nothing would let a Read that ignores its input pass.
  ASSERT_NE(text, JsonMapper::Write(TypeParam{})) << "the filler changed nothing";

  auto read = JsonMapper::Read<TypeParam>(text);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_TRUE(read.value().has_value());
  EXPECT_EQ(JsonMapper::Write(*read.value()), text);
}

// An empty object is a record with every key absent, unlike empty text, which yields no record.
TYPED_TEST(EveryRecord, EmptyObjectReadsAsDefaults) {
  auto read = JsonMapper::Read<TypeParam>("{}");
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_TRUE(read.value().has_value());
  EXPECT_EQ(JsonMapper::Write(*read.value()), JsonMapper::Write(TypeParam{}));
}

// Blank input counts as success without a value, not as an error. The text "null" is different:
// the refusal test expects an error for it.
TYPED_TEST(EveryRecord, EmptyTextIsNoRecord) {
  for (const char* text : {"", " \n\t "}) {
    auto read = JsonMapper::Read<TypeParam>(text);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value().has_value()) << '"' << text << '"';
  }
}

// The keys, their order and the defaults of every record, as the data files carry them.
TEST(JsonMapperWrite, DefaultsAreWrittenInFieldOrderWithoutWhitespace) {
  // Builds "1,2,...,30", the default levels_ids of a city, with no comma before the first number.
  std::string cityIds;
  for (int i = 1; i <= 30; ++i) cityIds += (i > 1 ? "," : "") + std::to_string(i);
  const std::pair<std::string, std::string> cases[] = {
      {JsonMapper::Write(UserHavenModel{}), R"({"level":1,"cats_saved_on_level":0,"add_slots":0})"},
      {JsonMapper::Write(UserModel{}),
       R"({"device_id":"","tutorial_completed":false,"is_first_run":false,"is_comics_active":false,)"
       R"("is_policy_accepted":false,"resource_given":false,"haven_enter_count":0,"sound_active":true})"},
      {JsonMapper::Write(UserCoreProgressModel{}),
       R"({"level_progress":[],"max_level":1,"active_level":1,"free_stars":0,"active_city_id":1,"opened_city":1})"},
      {JsonMapper::Write(LevelProgressModel{}), R"({"level_id":0,"stars":0,"got_cat":0})"},
      {JsonMapper::Write(CatModel{}),
       R"({"cat_id":1,"cat_uniq_id":1,"user_cat_satisfied_requirements_models":[],"haven_slot_id":0,)"
       R"("catSaved":false,"shelterSlotId":0,"isNew":false})"},
      {JsonMapper::Write(CatsModel{}), R"({"cats":[]})"},
      {JsonMapper::Write(ResourcesModel{}), R"({"resources":[]})"},
      {JsonMapper::Write(BoostersModel{}), R"({"boosters":[]})"},
      {JsonMapper::Write(ResourceModel{}), R"({"id":0,"count":0})"},
      {JsonMapper::Write(BoosterModel{}), R"({"id":0,"count":0})"},
      {JsonMapper::Write(ConfigDataModel{}),
       R"({"config_version":0,"resources_models":[],"boosters_models":[],"city_models":[],"haven_models":[],)"
       R"("cats_models":[],"levels_models":[]})"},
      {JsonMapper::Write(ResourceConfigModel{}), R"({"id":0,"title":0,"ads_price":0})"},
      {JsonMapper::Write(BoosterConfigModel{}), R"({"id":0,"limit":0,"title":"","ads_price":0})"},
      {JsonMapper::Write(CityModel{}),
       R"({"id":1,"title":"Кэттаун","need_stars":0,"levels_ids":[)" + cityIds + "]}"},
      {JsonMapper::Write(ConfigHavenModel{}),
       R"({"level":1,"level_capacity":7,"background_id":1,"slots_count":6,"prize_models":[]})"},
      {JsonMapper::Write(CatConfigModel{}), R"({"cat_id":0,"cat_requirements_models":[],"add_points":0})"},
      {JsonMapper::Write(CatRequirementsModel{}), R"({"resource_id":0,"resource_count":0})"},
      {JsonMapper::Write(LevelModel{}),
       R"({"id":0,"background_id":0,"time_limit_config":[],"time_capacity":0,"base_cats_spheres_models":[],)"
       R"("base_ropes_models":[],"prizes_models":[],"drop_boosters":[],"cat_id":1})"},
      {JsonMapper::Write(BaseCatSphereModel{}), R"({"position":[]})"},
      {JsonMapper::Write(BaseRopeModel{}), R"({"from_to":[]})"},
      {JsonMapper::Write(PrizeModel{}), R"({"entity_type":"","entity_id":0,"count":0})"},
      {JsonMapper::Write(UserStatesDataModel{}),
       R"({"user_cats_models":[],"user_core_progress_model":{"level_progress":[],"max_level":1,"active_level":1,)"
       R"("free_stars":0,"active_city_id":1,"opened_city":1},"user_haven_model":{"level":1,)"
       R"("cats_saved_on_level":0,"add_slots":0},"user_resources_models":[],"user_boosters_models":[]})"},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(written, expected);
}

// Covers a null pointer in three places: as a field, as a list element and as the top-level
// argument. In each, the output matches a default-built record, so no null reaches the text.
TEST(JsonMapperWrite, MissingRecordsAreWrittenAsFreshRecords) {
  GameConfigModel game;
  game.config_data_model = nullptr;
  EXPECT_EQ(JsonMapper::Write(game), R"({"config_data_model":)" + JsonMapper::Write(ConfigDataModel{}) + "}");

  CatsModel cats;
  cats.cats = {nullptr};
  EXPECT_EQ(JsonMapper::Write(cats), R"({"cats":[)" + JsonMapper::Write(CatModel{}) + "]}");
  EXPECT_EQ(JsonMapper::Write(std::shared_ptr<UserHavenModel>{}), JsonMapper::Write(UserHavenModel{}));
}

// The player's language is written only once they chose one: an older file,
// and the file of a player who never chose, read and write as before.
TEST(JsonMapperWrite, TheLanguageKeyOnlyOnceChosen) {
  // Must keep the writer's key order and have no whitespace, because it is compared character for
  // character after the round trip.
  const std::string older =
      R"({"device_id":"d","tutorial_completed":true,"is_first_run":false,"is_comics_active":false,)"
      R"("is_policy_accepted":true,"resource_given":true,"haven_enter_count":2,"sound_active":false})";
  auto read = JsonMapper::Read<UserModel>(older);
  ASSERT_TRUE(read.ok()) << read.error().message;
  EXPECT_FALSE(read.value()->language.has_value());
  EXPECT_EQ(JsonMapper::Write(*read.value()), older);

  UserModel chosen = *read.value();
  chosen.language = "en";
  const std::string text = JsonMapper::Write(chosen);
  // Drops the closing brace and appends the new key, so the text ends in
  // "sound_active":false,"language":"en"}. This also fixes language as the last key.
  EXPECT_EQ(text, older.substr(0, older.size() - 1) + R"(,"language":"en"})");
  auto back = JsonMapper::Read<UserModel>(text);
  ASSERT_TRUE(back.ok());
  // An unset optional never equals a string, so this checks presence as well as content.
  EXPECT_EQ(back.value()->language, "en");
  for (const char* absent : {R"({"language":null})", "{}"}) {
    auto none = JsonMapper::Read<UserModel>(absent);
    ASSERT_TRUE(none.ok());
    EXPECT_FALSE(none.value()->language.has_value()) << absent;
  }
  // Being optional excuses a missing or null value, not one of the wrong type.
  EXPECT_FALSE(JsonMapper::Read<UserModel>(R"({"language":5})").ok());
}

TEST(JsonMapperRead, NullsAbsentAndUnknownKeysKeepDefaults) {
  // The null stands on sound_active because its default is true: a reader that turned null into
  // false would be caught. The unknown key holds nested values, including a null, and the key
  // after it must still be read.
  auto user = JsonMapper::Read<UserModel>(
      R"({"sound_active":null,"haven_enter_count":3,"from_a_newer_backend":{"x":[1,{"y":null}]},"is_first_run":true})");
  ASSERT_TRUE(user.ok()) << user.error().message;
  EXPECT_TRUE(user.value()->sound_active);
  EXPECT_TRUE(user.value()->is_first_run);
  EXPECT_EQ(user.value()->haven_enter_count, 3);
  EXPECT_FALSE(user.value()->tutorial_completed);

  // Title and levels_ids have non-empty defaults, so a null that cleared them would be noticed.
  auto city = JsonMapper::Read<CityModel>(R"({"levels_ids":null,"title":null,"id":4})");
  ASSERT_TRUE(city.ok());
  EXPECT_EQ(city.value()->id, 4);
  EXPECT_EQ(city.value()->title, "Кэттаун");
  EXPECT_EQ(city.value()->levels_ids, CityModel::DefaultLevelsIds());

  // A level of a configuration written before levels named their cat's kind brings kind 1.
  auto level = JsonMapper::Read<LevelModel>(R"({"id":9,"time_capacity":40})");
  ASSERT_TRUE(level.ok());
  EXPECT_EQ(level.value()->cat_id, 1);
  auto kind = JsonMapper::Read<LevelModel>(R"({"id":9,"cat_id":4})");
  ASSERT_TRUE(kind.ok());
  EXPECT_EQ(kind.value()->cat_id, 4);

  // An array that is given replaces the default whole; an empty one empties it.
  auto emptyCity = JsonMapper::Read<CityModel>(R"({"levels_ids":[]})");
  ASSERT_TRUE(emptyCity.ok());
  EXPECT_TRUE(emptyCity.value()->levels_ids.empty());
}

// Null is treated differently by element type: in a list of records it becomes a default record,
// while in a list of integers it is refused, as the table in the next test shows.
TEST(JsonMapperRead, NestedRecordsAndNullElements) {
  auto core = JsonMapper::Read<UserCoreProgressModel>(
      R"({"level_progress":[{"level_id":2,"stars":3,"got_cat":1},null],"max_level":3})");
  ASSERT_TRUE(core.ok()) << core.error().message;
  const auto& levels = core.value()->level_progress;
  // Asserted, not merely expected, because the lines below index into the list.
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]->level_id, 2);
  EXPECT_EQ(levels[0]->stars, 3);
  ASSERT_NE(levels[1], nullptr);  // a null element reads as a record at its defaults
  EXPECT_EQ(levels[1]->level_id, 0);

  auto noProgress = JsonMapper::Read<UserCoreProgressModel>(R"({"max_level":9})");
  ASSERT_TRUE(noProgress.ok());
  EXPECT_TRUE(noProgress.value()->level_progress.empty());
}

// Messages start with the path to the value: keys joined by dots, list positions counted from 0 in
// brackets, and "top level" when the document itself is wrong. BadValue is for JSON that parses
// but does not fit the record, InvalidJson for text that does not parse, including a trailing
// comma or a second document.
TEST(JsonMapperRead, RefusesWhatDoesNotFitAndNamesTheField) {
  struct Case {
    const char* text;
    ReadError::Kind kind;
    const char* message;  // exact, or a prefix ending in '*'
  };
  // Three empty levels come first, so the faulty one is at index 3 and the path must say
  // levels_models[3]. The first two numbers lie one step beyond INT_MAX and INT_MIN; the third is
  // too large even for 64 bits and must give the same message.
  const std::string levels = R"({"levels_models":[{},{},{},{"time_capacity":)";
  const std::string big = levels + "2147483648}]}";
  const std::string small = levels + "-2147483649}]}";
  const std::string huge = levels + "99999999999999999999999}]}";
  const std::string fraction = levels + "2.5}]}";
  // The first entries keep pointers into the strings above, so those strings must outlive the
  // table.
  const Case cases[] = {
      {big.c_str(), ReadError::Kind::BadValue, "levels_models[3].time_capacity: number out of 32-bit range"},
      {small.c_str(), ReadError::Kind::BadValue, "levels_models[3].time_capacity: number out of 32-bit range"},
      {huge.c_str(), ReadError::Kind::BadValue, "levels_models[3].time_capacity: number out of 32-bit range"},
      {fraction.c_str(), ReadError::Kind::BadValue, "levels_models[3].time_capacity: expected an integer, got 2.5"},
      {R"({"config_version":"3"})", ReadError::Kind::BadValue, "config_version: expected an integer, got string"},
      {R"({"config_version":true})", ReadError::Kind::BadValue, "config_version: expected an integer, got boolean"},
      {R"({"city_models":[{"title":5}]})", ReadError::Kind::BadValue, "city_models[0].title: expected a string, got number"},
      {R"({"city_models":[{"levels_ids":[1,"2"]}]})", ReadError::Kind::BadValue,
       "city_models[0].levels_ids[1]: expected an integer, got string"},
      {R"({"city_models":[{"levels_ids":[1,null]}]})", ReadError::Kind::BadValue,
       "city_models[0].levels_ids[1]: expected an integer, got null"},
      {R"({"city_models":{}})", ReadError::Kind::BadValue, "city_models: expected an array, got object"},
      {R"({"city_models":[7]})", ReadError::Kind::BadValue, "city_models[0]: expected an object, got number"},
      {R"({"haven_models":[{"prize_models":[{"count":1},{"entity_type":[]}]}]})", ReadError::Kind::BadValue,
       "haven_models[0].prize_models[1].entity_type: expected a string, got array"},
      {"[]", ReadError::Kind::BadValue, "top level: expected an object, got array"},
      {"null", ReadError::Kind::BadValue, "top level: expected an object, got null"},
      {"{", ReadError::Kind::InvalidJson, "invalid JSON: *"},
      {R"({"config_version":1,})", ReadError::Kind::InvalidJson, "invalid JSON: *"},
      {"not json", ReadError::Kind::InvalidJson, "invalid JSON: *"},
      {"{} {}", ReadError::Kind::InvalidJson, "invalid JSON: *"},
  };
  for (const auto& c : cases) {
    // The cases share the same assertions, so the trace tells which input failed.
    SCOPED_TRACE(c.text);
    auto read = JsonMapper::Read<ConfigDataModel>(c.text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().kind, c.kind);
    const std::string expected = c.message;
    // A trailing star means prefix match: the star is cut off, and rfind limited to position 0
    // returns 0 only if the message starts with the rest. The parser's own detail after "invalid
    // JSON: " is thus left open.
    if (expected.back() == '*')
      EXPECT_EQ(read.error().message.rfind(expected.substr(0, expected.size() - 1), 0), 0u) << read.error().message;
    else
      EXPECT_EQ(read.error().message, expected);
  }
}

TEST(JsonMapperRead, AcceptsTheWholeSignedRangeAndIntegralFloats) {
  // The limits are the last values accepted, one step inside those refused above. A number written
  // as a float passes when it is whole: 3.0 gives 3 and 1e3 gives 1000, whereas 2.5 is refused.
  const std::pair<const char*, int> cases[] = {
      {R"({"count":2147483647})", INT_MAX}, {R"({"count":-2147483648})", INT_MIN},
      {R"({"count":3.0})", 3},               {R"({"count":1e3})", 1000},
      {R"({"count":-0})", 0},
  };
  for (const auto& [text, expected] : cases) {
    auto read = JsonMapper::Read<BoosterModel>(text);
    ASSERT_TRUE(read.ok()) << text << ": " << read.error().message;
    EXPECT_EQ(read.value()->count, expected) << text;
  }
}

// A round trip alone would pass if Write and Read agreed on some other spelling, so the written
// text is searched for the exact keys first.
TEST(JsonMapperRead, CamelCaseCatFieldsSurviveARoundTrip) {
  CatModel cat;
  cat.catSaved = true;
  cat.shelterSlotId = 4;
  cat.isNew = true;
  const std::string text = JsonMapper::Write(cat);
  EXPECT_NE(text.find(R"("catSaved":true,"shelterSlotId":4,"isNew":true)"), std::string::npos) << text;
  auto read = JsonMapper::Read<CatModel>(text);
  ASSERT_TRUE(read.ok());
  EXPECT_TRUE(read.value()->catSaved);
  EXPECT_EQ(read.value()->shelterSlotId, 4);
  EXPECT_TRUE(read.value()->isNew);
}

TEST(JsonMapperWrite, InvalidUtf8IsReplacedNotThrown) {
  PrizeModel prize;
  // The byte 0xFF never occurs in valid UTF-8. The literal is split because a hex escape takes in
  // every hex digit that follows, and would otherwise swallow the "a" of "ars".
  prize.entity_type = std::string("st\xff" "ars");
  std::string text;
  // Only the absence of an exception and a readable result are required; the replacement text
  // itself is not fixed here.
  EXPECT_NO_THROW(text = JsonMapper::Write(prize));
  EXPECT_TRUE(JsonMapper::Read<PrizeModel>(text).ok()) << text;
}

}  // namespace
