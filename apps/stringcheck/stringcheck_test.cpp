// The string table's check: the shipped table passes, and each kind of fault
// the build must refuse is caught, named by file, line and key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "po.h"

namespace {

// The doubled backslashes leave a \n escape inside the .po text, while single ones end its lines.
// The closing blank line lets a test append its entries directly. By the rule given, 1 and 21 take
// form 0, 2 takes form 1, and 5 and 11 take form 2, so a Russian plural needs three texts.
const char* kRuHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Language: ru\\n\"\n"
    "\"Plural-Forms: nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<12 || n%100>14) ? 1 : 2);\\n\"\n\n";
const char* kEnHeader = "msgid \"\"\nmsgstr \"\"\n\"Language: en\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value. A
// failed parse is recorded with its error, and an empty File lets the test run on.
po::File ParseOk(const std::string& text, const std::string& path) {
  std::string error;
  auto f = po::Parse(text, path, &error);
  EXPECT_TRUE(f) << error;
  return f ? *f : po::File{};
}

// Russian goes first and so is the source language. The fault wordings expected below depend on
// this order.
std::vector<std::string> CheckPair(const std::string& ru, const std::string& en) {
  return po::Check({ParseOk(kRuHeader + ru, "ru.po"), ParseOk(kEnHeader + en, "en.po")});
}

// No faults give an empty string, so comparing with "" both demands a clean set and prints the
// faults when there are some.
std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

TEST(StringTable, TheShippedTableHasEveryKeyInEveryLanguage) {
  std::vector<po::File> files;
  for (const char* lang : {"ru", "en"}) {
    // A file that cannot be opened leaves the text empty, and the language and entry count
    // expectations then fail.
    std::ifstream in(std::string(KP_STRINGS_SRC) + "/" + lang + ".po");
    std::stringstream buf;
    buf << in.rdbuf();
    files.push_back(ParseOk(buf.str(), std::string(lang) + ".po"));
    EXPECT_EQ(files.back().language, lang);
  }
  // Without this floor, two tables that lost their entries alike would still agree with each
  // other.
  EXPECT_GT(files[0].entries.size(), 100u);
  EXPECT_EQ(files[0].entries.size(), files[1].entries.size());
  EXPECT_EQ(Joined(po::Check(files)), "");
}

TEST(StringTable, ParsesContinuationsEscapesAndPlurals) {
  const po::File f = ParseOk(std::string(kRuHeader) +
                                 "#. a comment\nmsgid \"a.b\"\nmsgstr \"\"\n\"one\\n\"\n\"two \\\"q\\\"\"\n\n"
                                 "msgid \"stars\"\nmsgid_plural \"stars\"\nmsgstr[0] \"{n} звезда\"\nmsgstr[1] \"{n} звезды\"\n"
                                 "msgstr[2] \"{n} звёзд\"\n",
                             "ru.po");
  // The header has a msgid of its own but must not count as an entry. ASSERT stops here on a wrong
  // size, since the next lines index both entries.
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[0].key, "a.b");
  // The empty msgstr and its two continuation lines join into a single form, with the escapes
  // decoded.
  EXPECT_EQ(f.entries[0].forms, std::vector<std::string>{"one\ntwo \"q\""});
  EXPECT_TRUE(f.entries[1].plural);
  EXPECT_EQ(f.entries[1].forms.size(), 3u);
  EXPECT_EQ(f.headerPlurals, 3);
}

TEST(StringTable, RefusesEachFaultNamingTheKey) {
  struct Case {
    const char* what;
    std::string ru, en;
    const char* expect;  // a part of the fault
    // Checking the exact number also catches one mistake being reported twice, or a second fault
    // following from the first. The unbalanced brace expects 2 because both languages carry the
    // broken text.
    std::size_t count = 1;  // faults in all
  };
  const std::vector<Case> cases = {
      {"a key missing in English", "msgid \"a\"\nmsgstr \"А\"\n", "", "en.po"},
      {"a key missing in Russian", "", "msgid \"a\"\nmsgstr \"A\"\n", "has no text in ru"},
      {"an empty English text", "msgid \"a\"\nmsgstr \"А\"\n", "msgid \"a\"\nmsgstr \"\"\n", "has no text in en"},
      {"a fuzzy English text", "msgid \"a\"\nmsgstr \"А\"\n", "#, fuzzy\nmsgid \"a\"\nmsgstr \"A\"\n", "has no text in en"},
      {"a placeholder renamed", "msgid \"a\"\nmsgstr \"Уровень {level}\"\n", "msgid \"a\"\nmsgstr \"Level {lvl}\"\n",
       "placeholders {lvl} differ from {level}"},
      {"a placeholder dropped", "msgid \"a\"\nmsgstr \"+{s} сек.\"\n", "msgid \"a\"\nmsgstr \"more time\"\n",
       "placeholders none differ"},
      {"an unbalanced brace", "msgid \"a\"\nmsgstr \"{x\"\n", "msgid \"a\"\nmsgstr \"{x\"\n", "unbalanced brace", 2},
      {"too few Russian plural forms",
       "msgid \"s\"\nmsgid_plural \"s\"\nmsgstr[0] \"{n} звезда\"\nmsgstr[1] \"{n} звёзд\"\n",
       "msgid \"s\"\nmsgid_plural \"s\"\nmsgstr[0] \"{n} star\"\nmsgstr[1] \"{n} stars\"\n", "has 2 plural forms, ru has 3"},
      {"plural in one language only", "msgid \"s\"\nmsgstr \"звёзды\"\n",
       "msgid \"s\"\nmsgid_plural \"s\"\nmsgstr[0] \"star\"\nmsgstr[1] \"stars\"\n", "a plural entry here"},
      {"a key given twice", "msgid \"a\"\nmsgstr \"А\"\nmsgid \"a\"\nmsgstr \"Б\"\n", "msgid \"a\"\nmsgstr \"A\"\n",
       "given twice"},
  };
  // EXPECT keeps the loop going after a failure, so one run shows all the cases that broke.
  for (const Case& c : cases) {
    const auto faults = CheckPair(c.ru, c.en);
    EXPECT_EQ(faults.size(), c.count) << c.what << ":\n" << Joined(faults);
    EXPECT_NE(Joined(faults).find(c.expect), std::string::npos) << c.what << ":\n" << Joined(faults);
  }
  // The same placeholders in another order, and escaped braces, are fine.
  EXPECT_EQ(Joined(CheckPair("msgid \"a\"\nmsgstr \"{a} из {b} {{x}}\"\n", "msgid \"a\"\nmsgstr \"{b} of {a}\"\n")), "");
}

TEST(StringTable, RefusesASyntaxFaultWithItsLine) {
  std::string error;
  EXPECT_FALSE(po::Parse("msgid \"a\"\nmsgstr \"unterminated\n", "x.po", &error));
  // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
  // unterminated string is on the second line.
  EXPECT_EQ(error.rfind("x.po:2:", 0), 0u) << error;
  EXPECT_FALSE(po::Parse("\"orphan\"\n", "x.po", &error));
  // Message contexts are valid gettext, but this parser must refuse them.
  EXPECT_FALSE(po::Parse("msgctxt \"c\"\nmsgid \"a\"\nmsgstr \"b\"\n", "x.po", &error));
}

}  // namespace
