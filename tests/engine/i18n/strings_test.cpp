// The string table: plural forms at their boundaries, numbers and
// placeholders per language, the compiled catalogues, and keyed texts that
// follow a change of language (and stop following once code writes a text).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/i18n/localize.h"
#include "engine/i18n/strings.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/ui/text.h"

namespace {

using engine::TextArg;
namespace i18n = engine::i18n;

TEST(Plurals, RussianAndEnglishFormsAtTheirBoundaries) {
  struct Case {
    long long n;
    int ru, en;
  };
  // Russian: 0 "звезда", 1 "звезды", 2 "звёзд"; English: 0 "star", 1 "stars".
  const Case cases[] = {{0, 2, 1},   {1, 0, 0},   {2, 1, 1},   {4, 1, 1},   {5, 2, 1},    {10, 2, 1},
                        {11, 2, 1},  {12, 2, 1},  {14, 2, 1},  {15, 2, 1},  {21, 0, 1},   {22, 1, 1},
                        {24, 1, 1},  {25, 2, 1},  {101, 0, 1}, {102, 1, 1}, {111, 2, 1},  {112, 2, 1},
                        {114, 2, 1}, {121, 0, 1}, {1001, 0, 1}, {1011, 2, 1}, {-1, 0, 0}, {-2, 1, 1}};
  // Russian goes by the last digit unless the last two are 11 to 14: 21 and 121 take form 0, while
  // 11 and 111 take form 2. English takes form 0 for a magnitude of 1 alone, so 101 is plural
  // there. The sign plays no part, which is why -1 and -2 match 1 and 2.
  for (const Case& c : cases) {
    EXPECT_EQ(i18n::PluralForm("ru", c.n), c.ru) << c.n;
    EXPECT_EQ(i18n::PluralForm("en", c.n), c.en) << c.n;
  }
  // Each count is one more than the largest form index in the cases above.
  EXPECT_EQ(i18n::PluralFormCount("ru"), 3);
  EXPECT_EQ(i18n::PluralFormCount("en"), 2);
}

TEST(Plurals, TheShippedTableSaysStarsTheLanguagesWay) {
  const engine::Strings& t = engine::Strings::Instance();
  const std::pair<long long, const char*> ru[] = {{1, "1 звезда"},   {2, "2 звезды"},   {4, "4 звезды"},
                                                  {5, "5 звёзд"},    {11, "11 звёзд"},  {12, "12 звёзд"},
                                                  {14, "14 звёзд"},  {21, "21 звезда"}, {22, "22 звезды"},
                                                  {25, "25 звёзд"},  {101, "101 звезда"}, {111, "111 звёзд"}};
  // The argument list stays empty: the count alone picks the form and also fills the number in the
  // text. The language is named in each call, so no switch is needed to check both.
  for (const auto& [n, text] : ru) EXPECT_EQ(t.Resolve("ru", "stars.count", {}, n), text);
  EXPECT_EQ(t.Resolve("en", "stars.count", {}, 1), "1 star");
  EXPECT_EQ(t.Resolve("en", "stars.count", {}, 0), "0 stars");
  EXPECT_EQ(t.Resolve("en", "stars.count", {}, 21), "21 stars");
  EXPECT_EQ(t.Resolve("en", "stars.count", {}, 1234), "1,234 stars");
  // Choice of form and grouping meet here: 12345 ends in 45, which gives form 2, and its five
  // digits are split by a no-break space.
  EXPECT_EQ(t.Resolve("ru", "stars.count", {}, 12345), "12\u00A0345 звёзд");
}

TEST(Numbers, GroupedTheLanguagesWay) {
  const std::tuple<long long, const char*, const char*> cases[] = {
      {0, "0", "0"},           {999, "999", "999"},          {1000, "1000", "1,000"},
      {9999, "9999", "9,999"}, {10000, "10\u00A0000", "10,000"}, {1234567, "1\u00A0234\u00A0567", "1,234,567"},
      {-1500, "-1500", "-1,500"}, {-12345, "-12\u00A0345", "-12,345"}};
  for (const auto& [n, ru, en] : cases) {
    EXPECT_EQ(i18n::FormatNumber("ru", n), ru) << n;
    EXPECT_EQ(i18n::FormatNumber("en", n), en) << n;
  }
}

TEST(Placeholders, FilledByNameNeverAsAFormat) {
  // The string value holds format specifiers and a brace pair on purpose: it must come out
  // untouched, with neither kind interpreted.
  const engine::TextArgs args{TextArg::Number("level", 1500), TextArg::String("name", "%s%n{x}")};
  EXPECT_EQ(i18n::Fill("Level {level}", args, "en"), "Level 1,500");
  EXPECT_EQ(i18n::Fill("{name} и {level}", args, "ru"), "%s%n{x} и 1500");  // values are not read again
  // Doubled braces are the escape for a literal brace, and a name without an argument keeps its
  // braces, so a missing value shows in the text.
  EXPECT_EQ(i18n::Fill("{{level}} {missing}", args, "en"), "{level} {missing}");
  EXPECT_EQ(i18n::Fill("100% %d", args, "en"), "100% %d");
  EXPECT_EQ(i18n::Fill("broken {level", args, "en"), "broken {level");  // left as written

  // Names come back sorted and without duplicates; the escaped {{c}} is not a placeholder.
  EXPECT_EQ(i18n::Placeholders("{b} {a} {b} {{c}}"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(i18n::Placeholders("plain"), std::vector<std::string>{});
  // Malformed braces give no result at all, unlike plain text, which gives an empty list. Fill is
  // more lenient and leaves an unclosed brace in place.
  for (const char* bad : {"{", "}", "{}", "a {b", "a b}", "{a{b}}"}) EXPECT_FALSE(i18n::Placeholders(bad)) << bad;
}

TEST(Locale, TheEnvironmentsLanguage) {
  // The language is what stands before the territory, encoding or modifier, in lower case. The C
  // and POSIX locales name no language and give an empty string, with or without an encoding.
  const std::pair<const char*, const char*> cases[] = {{"en_US.UTF-8", "en"}, {"ru_RU.UTF-8", "ru"}, {"ru", "ru"},
                                                       {"de_DE@euro", "de"},  {"C", ""},             {"POSIX", ""},
                                                       {"C.UTF-8", ""},       {"", ""},              {"EN_gb", "en"}};
  for (const auto& [locale, lang] : cases) EXPECT_EQ(i18n::LanguageOfLocale(locale), lang) << locale;

  // These calls change the environment of the whole process, so the variables are removed again
  // below; that also sets up the check with none of them set.
  setenv("LANG", "ru_RU.UTF-8", 1);
  setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
  unsetenv("LC_ALL");
  EXPECT_EQ(i18n::LanguageOfEnvironment(), "en");  // LC_MESSAGES over LANG
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(i18n::LanguageOfEnvironment(), "ru");  // LC_ALL over both
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
  EXPECT_EQ(i18n::LanguageOfEnvironment(), "");
  EXPECT_EQ(engine::PlatformLanguage(), "");
  // No locale variable is set at this point, so the "en" that follows can only come from this
  // source.
  engine::SetPlatformLanguageSource([] { return std::string("en"); });  // what a browser front end does
  EXPECT_EQ(engine::PlatformLanguage(), "en");
}

// Binary mode keeps the catalogue's bytes as they are. A file that cannot be opened gives an empty
// string, which ReadMo rejects, so a missing catalogue stops the test at its ASSERT_TRUE.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

TEST(Catalogues, TheCompiledTablesReadBackWithPluralsAndEscapes) {
  const std::string dir = std::string(KP_TEST_BINARY_DIR) + "/assets/Resources/Strings/";
  std::string error;
  auto ru = i18n::ReadMo(ReadFile(dir + "ru.mo"), "ru", &error);
  ASSERT_TRUE(ru) << error;
  auto en = i18n::ReadMo(ReadFile(dir + "en.mo"), "en", &error);
  ASSERT_TRUE(en) << error;
  // Equal sizes catch a key that was added to one language only.
  EXPECT_EQ(ru->entries.size(), en->entries.size());
  EXPECT_EQ(ru->entries.at("pause.title"), std::vector<std::string>{"Пауза"});
  EXPECT_EQ(en->entries.at("policy.greeting")[0], "Hi there!\nThe kittens are all tangled\nup and need your help.");
  EXPECT_EQ(ru->entries.at("stars.count").size(), 3u);
  EXPECT_EQ(en->entries.at("stars.count").size(), 2u);
  EXPECT_EQ(ru->entries.count(""), 0u);  // the header is no key

  // Three ways to be unreadable: no bytes at all, bytes that are no catalogue, and a real
  // catalogue cut off after 40 bytes, whose start is genuine but whose texts are gone.
  for (const std::string& bad : {std::string(), std::string(40, 'x'), ReadFile(dir + "ru.mo").substr(0, 40)})
    EXPECT_FALSE(i18n::ReadMo(bad, "ru", &error));
}

engine::Text& AddText(engine::Scene& scene, const char* name) {
  return *scene.CreateObject(name).AddComponent<engine::Text>();
}

TEST(KeyedTexts, FollowTheLanguageUntilCodeWritesTheirText) {
  engine::HeadlessRunner runner;
  engine::Scene& scene = runner.scene();
  engine::Text& title = AddText(scene, "Title");
  title.SetKey("pause.title");
  engine::Text& level = AddText(scene, "Level");
  // The argument is kept along with the key, so the switch below can fill the English template
  // with 12 again.
  level.SetKey("level.number", {TextArg::Number("level", 12)});
  engine::Text& city = AddText(scene, "City");
  // A record text carries its own fallback. In English the table has a title for city 2 and
  // replaces it; for city 77 it has none and the fallback stays.
  city.SetRecordText("config.city.2.title", "Мурлыкино");
  engine::Text& renamed = AddText(scene, "Renamed");  // the backend's own title, not in the table
  renamed.SetRecordText("config.city.77.title", "Новоград");
  engine::Text& overwritten = AddText(scene, "Overwritten");
  overwritten.SetKey("pause.title");
  // No call releases the key; assigning the text is enough to end the following, and the switch
  // must leave "42" alone.
  overwritten.text = "42";  // code wrote a number of its own
  engine::Text& stars = AddText(scene, "Stars");
  stars.SetPlural("stars.count", 5);

  EXPECT_EQ(title.text, "Пауза");
  EXPECT_EQ(level.text, "Уровень 12");
  EXPECT_EQ(city.text, "Мурлыкино");  // the configuration's text is the source language's
  EXPECT_EQ(stars.text, "5 звёзд");

  ASSERT_TRUE(engine::SwitchLanguage(scene, "en"));
  EXPECT_EQ(title.text, "Paused");
  EXPECT_EQ(level.text, "Level 12");
  EXPECT_EQ(city.text, "Purrville");
  EXPECT_EQ(renamed.text, "Новоград");  // no translation: the configuration's text
  EXPECT_EQ(overwritten.text, "42");
  EXPECT_EQ(stars.text, "5 stars");

  // A refused switch changes nothing: the current language is still English afterwards.
  EXPECT_FALSE(engine::SwitchLanguage(scene, "xx"));
  EXPECT_EQ(engine::Strings::Instance().language(), "en");
  ASSERT_TRUE(engine::SwitchLanguage(scene, "ru"));
  EXPECT_EQ(title.text, "Пауза");
  EXPECT_EQ(city.text, "Мурлыкино");
  // An unknown key comes back as its own text.
  EXPECT_EQ(engine::Strings::Instance().Get("no.such.key"), "no.such.key");
}

TEST(KeyedTexts, TemplatesAndTheirCopiesFollowToo) {
  engine::HeadlessRunner runner;
  engine::Scene& scene = runner.scene();
  engine::GameObject& tmpl = scene.CreateObject("Card", &scene.templates());
  auto* label = tmpl.AddComponent<engine::Text>();
  label->key = "button.play";  // as a scene file sets it
  // Setting the key field directly does not go through SetKey, so this call looks up the text for
  // the object.
  engine::LocalizeTexts(tmpl);
  EXPECT_EQ(label->text, "Играть");
  engine::GameObject& copy = scene.Instantiate(tmpl);
  // The switch must reach both the template, which lives under the scene's templates, and the copy
  // made before it. A copy made afterwards is in English from the start.
  ASSERT_TRUE(engine::SwitchLanguage(scene, "en"));
  EXPECT_EQ(label->text, "Play");
  EXPECT_EQ(copy.GetComponent<engine::Text>()->text, "Play");
  EXPECT_EQ(scene.Instantiate(tmpl).GetComponent<engine::Text>()->text, "Play");
}

}  // namespace
