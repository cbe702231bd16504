// Every text of the shipped scenes (every layer and every template) fits its
// rectangle when laid out with the game's real font, in every language of the
// string table: the same layout and the same font metrics the window draws
// with, each text at the longest value the game writes into it (placeholders
// filled with their widest values). Russian texts fit at their own size; a
// text of another language may shrink within its limits (Text::bestFit) but
// must then fit. A text that wraps onto more lines than its rectangle holds,
// or a word wider than it, fails naming the object and the language.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/i18n/localize.h"
#include "engine/i18n/strings.h"
#include "engine/object/scene.h"
#include "engine/render/text_layout.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "game/app/GameTypes.h"
#include "platform/sdl/font_metrics.h"

namespace {

struct Misfit {
  std::string where;
  std::string text;
  int needW, needH;
  float haveW, haveH;
  int size, ownSize;
};

// The widest value the game writes into a placeholder of the string table.
engine::TextArgs LongestArgs() {
  return {engine::TextArg::Number("level", 150), engine::TextArg::Number("seconds", 99),
          engine::TextArg::Number("n", 9999)};
}

// The widest value the game writes into a bare number of a result screen: a
// four-digit star total, a shelter of twelve. (The result screens write the
// most into their texts at run time; other screens are measured as shipped.)
std::string Longest(const std::string& placeholder) {
  if (placeholder.find('/') != std::string::npos && placeholder.size() <= 7) return "12/12";
  if (placeholder == "0") return "9999";
  if (placeholder == "1") return "99";
  if (placeholder == "+1") return "+99";
  return placeholder;
}

void Measure(const engine::GameObject& o, const std::string& where, engine::FontMetrics& metrics,
             std::vector<Misfit>& out, int& measured, int& shrunk) {
  const std::string& lang = engine::Strings::Instance().language();
  o.ForEachComponent<engine::Text>([&](engine::Text* t, engine::Component&) {
    if (t->text.empty()) return;
    ++measured;
    const engine::Rect rc = t->transform().rect();
    const engine::Vec2 s = t->transform().LocalToWorld().ScaleFactors();
    const float w = rc.width * s.x, h = rc.height * s.y;
    const bool resultScreen = where.find("VictoryLayer") != std::string::npos ||
                              where.rfind("@templates/VictoryScreen", 0) == 0 || where.rfind("@templates/Reward", 0) == 0 ||
                              where.rfind("@templates/ResourceDrop", 0) == 0;
    std::string value = resultScreen ? Longest(t->text) : t->text;
    if (!t->key.empty() && t->text == t->Resolved(lang))  // a keyed text: its placeholders at their widest
      value = engine::Strings::Instance().Resolve(lang, t->key, LongestArgs(), t->count ? std::optional<long long>(9999)
                                                                                        : std::nullopt);
    engine::TextLayoutRequest req = engine::TextRequest(*t, t->transform().LocalToWorld());
    req.text = value;
    const engine::TextBlock b = engine::LayoutText(req, metrics);
    const bool spills = static_cast<float>(b.width) > w + 0.5f || static_cast<float>(b.height) > h + 0.5f || b.brokeWord;
    // The game's own language keeps every text at its own size, as it always was.
    const bool shrinks = b.fontSize != t->fontSize;
    if (shrinks) ++shrunk;
    if (spills || (shrinks && lang == engine::Strings::kSourceLanguage))
      out.push_back({where, value, b.width, b.height, w, h, b.fontSize, t->fontSize});
  });
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    const engine::GameObject& c = *o.GetChild(i);
    Measure(c, where.empty() ? c.name() : where + "/" + c.name(), metrics, out, measured, shrunk);
  }
}

TEST(ShippedTexts, EveryTextFitsItsRectangleWithTheRealFontInEveryLanguage) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runner.scene(), "scenes/main");
  // Every template file, whether or not the main scene refers to it yet.
  for (const auto& f : std::filesystem::directory_iterator(engine::AssetsRoot() + "/templates"))
    if (f.path().extension() == ".json") runner.scene().LoadTemplate("templates/" + f.path().stem().string());

  sdl::FontSet fonts;
  sdl::TtfFontMetrics metrics(fonts);
  const std::vector<std::string> languages = engine::Strings::Instance().Languages();
  ASSERT_EQ(languages, (std::vector<std::string>{"en", "ru"}));
  for (const std::string& lang : languages) {
    ASSERT_TRUE(engine::SwitchLanguage(runner.scene(), lang));
    std::vector<Misfit> misfits;
    int measured = 0, shrunk = 0;
    Measure(runner.scene().root(), "", metrics, misfits, measured, shrunk);
    Measure(runner.scene().templates(), "@templates", metrics, misfits, measured, shrunk);
    // The walk reached the screens' texts at all (a scene that failed to
    // build, or a walk that stops at hidden layers, would pass unseen).
    EXPECT_GT(measured, 100) << lang;
    for (const Misfit& m : misfits)
      ADD_FAILURE() << lang << ": " << m.where << ": \"" << m.text << "\" needs " << m.needW << " x " << m.needH
                    << " px at size " << m.size << " (its own " << m.ownSize << "), its rectangle is " << m.haveW << " x "
                    << m.haveH;
    std::printf("%s: %d texts measured, %d drawn smaller to fit\n", lang.c_str(), measured, shrunk);
  }
}

// The check itself: a text one line too long for its box is caught, the same
// text in a box of the size it needs is not.
TEST(ShippedTexts, TheMeasureCatchesATextOneLineTooTall) {
  sdl::FontSet fonts;
  sdl::TtfFontMetrics metrics(fonts);
  engine::TextLayoutRequest req;
  req.text = "Распутай котят!";
  req.fontSize = 40;
  const engine::TextBlock one = engine::LayoutText(req, metrics);
  ASSERT_EQ(one.lines, 1);
  req.wrapWidth = one.width;  // exactly wide enough: still one line
  EXPECT_EQ(engine::LayoutText(req, metrics).lines, 1);
  req.wrapWidth = one.width - 1;  // a pixel short: the last word wraps
  const engine::TextBlock two = engine::LayoutText(req, metrics);
  EXPECT_EQ(two.lines, 2);
  EXPECT_GT(two.height, one.height);
  // Asked to fit one line's height, the same text shrinks until it is one line again.
  req.fitHeight = one.height;
  req.minFontSize = 20;
  const engine::TextBlock fitted = engine::LayoutText(req, metrics);
  EXPECT_EQ(fitted.lines, 1);
  EXPECT_LT(fitted.fontSize, 40);
  EXPECT_LE(fitted.width, req.wrapWidth);
}

}  // namespace
