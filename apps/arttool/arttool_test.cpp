// The cats' coats on the shipped table: real palettes of the one drawn cat, and the
// same family as the shelter's portraits of the cat kinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "coats.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::set<std::string> Colours(const std::string& svg) {
  std::set<std::string> out;
  static const std::regex hex("#[0-9A-Fa-f]{6}");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), hex); it != std::sregex_iterator(); ++it)
    out.insert(it->str());
  return out;
}

arttool::CoatBook Shipped() { return arttool::LoadCoats(KP_COATS_TABLE, KP_PALETTE); }

TEST(Coats, AtLeastFiveDistinctCoatsOfPaletteColours) {
  arttool::CoatBook book = Shipped();
  ASSERT_GE(book.coats.size(), 5u);
  std::set<std::vector<std::string>> furs;
  for (const auto& c : book.coats) furs.insert(c.fur);
  EXPECT_EQ(furs.size(), book.coats.size()) << "two coats look the same";
}

// Swapping is simultaneous: the cream coat turns the dark stripes into the drawn light
// shade while the light shade itself becomes cream, and nothing else changes.
TEST(Coats, RecolourSwapsTheFurOnlyAndAllAtOnce) {
  arttool::CoatBook book = Shipped();
  const arttool::Coat* cream = nullptr;
  for (const auto& c : book.coats)
    if (c.name == "cream") cream = &c;
  ASSERT_NE(cream, nullptr);
  EXPECT_EQ(arttool::Recolour(R"(<stop stop-color="#FFC47F"/><path fill="#f59a3e" stroke="#D8742B"/><ellipse fill="#6B4430"/>#D8742)",
                              book, *cream),
            R"(<stop stop-color="#FFFBF3"/><path fill="#F3DDBE" stroke="#FFC47F"/><ellipse fill="#6B4430"/>#D8742)");
}

// Every coat of every listed sprite: the drawn file with its fur, and only its fur, in the
// coat's colours; no colour outside the palette.
TEST(Coats, EveryCoatIsThePaletteOfTheDrawnCat) {
  arttool::CoatBook book = Shipped();
  const fs::path out = fs::temp_directory_path() / ("arttool_coats_" + std::to_string(::getpid()));
  fs::remove_all(out);
  const int written = arttool::WriteCoats(book, KP_SPRITES_DIR, out);
  EXPECT_EQ(written, static_cast<int>(book.sprites.size() * (book.coats.size() - 1)));

  std::set<std::string> palette;
  const nlohmann::json colours = nlohmann::json::parse(ReadFile(KP_PALETTE))["colors"];
  for (const auto& [name, hex] : colours.items()) palette.insert(hex.get<std::string>());
  const std::set<std::string> drawnFur(book.fur.begin(), book.fur.end());
  for (const std::string& sprite : book.sprites) {
    const std::string drawn = ReadFile(fs::path(KP_SPRITES_DIR) / (sprite + ".svg"));
    std::set<std::string> kept;
    for (const std::string& c : Colours(drawn))
      if (!drawnFur.count(c)) kept.insert(c);
    for (std::size_t n = 1; n < book.coats.size(); ++n) {
      SCOPED_TRACE(sprite + " in " + book.coats[n].name);
      const std::string coat = ReadFile(out / (arttool::CoatSpritePath(sprite, static_cast<int>(n + 1)) + ".svg"));
      ASSERT_EQ(coat.size(), drawn.size()) << "the same drawing, colour for colour";
      std::set<std::string> used = Colours(coat);
      for (const std::string& c : used) EXPECT_TRUE(palette.count(c)) << c << " is not a palette colour";
      for (const std::string& c : book.coats[n].fur) EXPECT_TRUE(used.count(c)) << "fur " << c << " missing";
      for (const std::string& c : kept) EXPECT_TRUE(used.count(c)) << "face or outline colour " << c << " lost";
    }
  }
  fs::remove_all(out);
}

// One family: the shelter's portrait of cat kind N is the kind-1 portrait in coat N, so a
// cat looks the same on the board and in the shelter. (The eating pose is left out: its
// food bowl is drawn in the orange family and stays so in every kind.)
TEST(Coats, TheShelterPortraitsWearTheSameCoats) {
  arttool::CoatBook book = Shipped();
  const fs::path shelter = fs::path(KP_SPRITES_DIR) / "Shelter";
  for (const std::string base : {"ShelterCatsList_cat-", "PrepareCat/cat_sit-", "PrepareCat/cat_look-",
                                 "PrepareCat/cat_happy-", "PrepareCat/cat_brush-", "PrepareCat/cat_pill-"}) {
    const std::string kind1 = ReadFile(shelter / (base + "1.svg"));
    ASSERT_FALSE(kind1.empty()) << base;
    for (std::size_t n = 1; n < book.coats.size(); ++n) {
      SCOPED_TRACE(base + std::to_string(n + 1));
      EXPECT_TRUE(ReadFile(shelter / (base + std::to_string(n + 1) + ".svg")) == arttool::Recolour(kind1, book, book.coats[n]));
    }
  }
}

TEST(Coats, BrokenTablesAreRefused) {
  const fs::path dir = fs::temp_directory_path() / ("arttool_bad_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  struct Case {
    const char* table;
    const char* message;
  };
  const Case cases[] = {
      {R"({"fur":["orange"],"sprites":[],"coats":[{"name":"a","fur":["orange"]},{"name":"b","fur":["purple"]}]})",
       "\"purple\" is not a palette colour"},
      {R"({"fur":["orange","orange_dark"],"sprites":[],"coats":[{"name":"a","fur":["orange","orange_dark"]},{"name":"b","fur":["grey"]}]})",
       "coat b needs 2 fur colours"},
      {R"({"fur":["orange"],"sprites":[],"coats":[{"name":"a","fur":["grey"]}]})", "the first coat is the drawn one"},
      {R"({"fur":["orange"],"sprite":[],"coats":[]})", "unknown key \"sprite\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::ofstream(dir / "coats.json") << c.table;
    try {
      arttool::LoadCoats((dir / "coats.json").string(), KP_PALETTE);
      ADD_FAILURE() << "accepted";
    } catch (const arttool::CoatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir);
}

}  // namespace
