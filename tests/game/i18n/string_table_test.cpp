// The game's texts live in the string table and nowhere else: no Cyrillic
// text in the code of the engine, the platform layer, the game or the game's
// program; every key that a scene, a template or the code names has a text in
// every language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "engine/i18n/localize.h"
#include "engine/i18n/strings.h"
#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "game/app/GameTypes.h"

namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(engine::AssetsRoot()).parent_path(); }

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

std::vector<fs::path> CodeFiles() {
  std::vector<fs::path> out;
  for (const char* dir : {"engine", "platform", "game", "apps/knotty-paws"}) {
    const fs::path root = SourceRoot() / dir;
    if (!fs::exists(root)) continue;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
      const std::string ext = f.path().extension().string();
      if (f.is_regular_file() && (ext == ".cpp" || ext == ".h" || ext == ".hpp" || ext == ".cc")) out.push_back(f.path());
    }
  }
  return out;
}

// A Cyrillic letter in UTF-8: lead byte 0xD0..0xD3 (U+0400..U+04FF).
bool HasCyrillic(const std::string& line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const auto b = static_cast<unsigned char>(line[i]), c = static_cast<unsigned char>(line[i + 1]);
    if (b >= 0xD0 && b <= 0xD3 && (c & 0xC0) == 0x80) return true;
  }
  return false;
}

// Data, not a screen's text: a configuration record's default value, written
// into the configuration file as the record's own text (what the screens show
// of it goes through the table, config.city.<id>.title).
const std::set<std::pair<std::string, std::string>> kRecordDefaults = {
    {"game/data/ConfigModels.h", "  std::string title = \"\u041a\u044d\u0442\u0442\u0430\u0443\u043d\";"}};

TEST(StringTable, NoCyrillicTextInTheCode) {
  const auto files = CodeFiles();
  ASSERT_GT(files.size(), 100u);
  int allowed = 0;
  for (const fs::path& f : files) {
    std::istringstream in(Read(f));
    std::string line;
    const std::string name = fs::relative(f, SourceRoot()).string();
    for (int n = 1; std::getline(in, line); ++n) {
      if (!HasCyrillic(line)) continue;
      if (kRecordDefaults.count({name, line})) {
        ++allowed;
        continue;
      }
      ADD_FAILURE() << name << ":" << n << ": " << line;
    }
  }
  EXPECT_EQ(allowed, static_cast<int>(kRecordDefaults.size()));
  // The scan sees a Cyrillic line when there is one.
  EXPECT_TRUE(HasCyrillic("  label->text = \"Играть\";"));
  EXPECT_FALSE(HasCyrillic("  label->SetKey(\"button.play\"); // é ü"));
}

void CollectKeys(const engine::GameObject& o, std::set<std::string>& keys) {
  o.ForEachComponent<engine::Text>([&](engine::Text* t, engine::Component&) {
    if (!t->key.empty()) keys.insert(t->key);
  });
  for (std::size_t i = 0; i < o.childCount(); ++i) CollectKeys(*o.GetChild(i), keys);
}

TEST(StringTable, EveryKeyTheScenesAndTheCodeNameHasATextInEveryLanguage) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runner.scene(), "scenes/main");
  for (const auto& f : fs::directory_iterator(engine::AssetsRoot() + "/templates"))
    if (f.path().extension() == ".json") runner.scene().LoadTemplate("templates/" + f.path().stem().string());
  std::set<std::string> keys;
  CollectKeys(runner.scene().root(), keys);
  CollectKeys(runner.scene().templates(), keys);
  EXPECT_GT(keys.size(), 60u);

  // The code's keys: string literals of the table's sections.
  const std::regex literal("\"((button|level|common|loading|policy|comics|lobby|settings|map|city|pause|round|tutorial|"
                           "result|shelter|config|ads|debug|log|stars)\\.[a-z0-9_.]+)\"");
  int inCode = 0;
  for (const fs::path& f : CodeFiles()) {
    const std::string text = Read(f);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), literal); it != std::sregex_iterator(); ++it) {
      const std::string key = (*it)[1];
      if (key.back() == '.') continue;  // a prefix of a list or of record keys
      keys.insert(key);
      ++inCode;
    }
  }
  EXPECT_GT(inCode, 20);
  const engine::Strings& table = engine::Strings::Instance();
  for (const char* lang : {"ru", "en"})
    for (const std::string& key : keys) EXPECT_TRUE(table.HasKey(key, lang)) << key << " in " << lang;
}

TEST(StringTable, RussianTextsAreTheGamesOwn) {
  // A few of the game's texts as they always were, through their keys.
  const engine::Strings& table = engine::Strings::Instance();
  EXPECT_EQ(table.Resolve("ru", "policy.accept", {}), "Я принимаю политику\nконфиденциальности");
  EXPECT_EQ(table.Resolve("ru", "round.countdown_level", {engine::TextArg::Number("level", 12)}), "12\nуровень");
  EXPECT_EQ(table.Resolve("ru", "round.bonus_time", {engine::TextArg::Number("seconds", 60)}), "+60 сек.");
  EXPECT_EQ(table.Resolve("ru", "shelter.level_large", {engine::TextArg::Number("level", 3)}), "3\n<size=90>ур.</size>");
  EXPECT_EQ(table.Resolve("ru", "shelter.level_badge", {engine::TextArg::Number("level", 1)}), "1\nур");
  EXPECT_EQ(table.Resolve("ru", "level.number", {engine::TextArg::Number("level", 150)}), "Уровень 150");
  EXPECT_EQ(table.Resolve("en", "level.number", {engine::TextArg::Number("level", 150)}), "Level 150");
  EXPECT_EQ(table.CountSeries("shelter.cat_name."), 42);
}

}  // namespace
