// Every text of the shipped scenes (every layer and every template) fits its
// rectangle when laid out with the game's real font: the same layout and the
// same font metrics the window draws with (the result screens' texts at the
// longest value the game writes into them). A text that wraps onto more lines
// than its rectangle holds, or a word wider than it, fails naming the object.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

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
};

// The widest value the game writes into a result screen's placeholder: level
// 150, a four-digit star total, a shelter of twelve. (The result screens write
// the most into their texts at run time; other screens are measured as shipped.)
std::string Longest(const std::string& placeholder) {
  if (placeholder == "Уровень 1") return "Уровень 150";
  if (placeholder.find('/') != std::string::npos && placeholder.size() <= 7) return "12/12";
  if (placeholder == "0") return "9999";
  if (placeholder == "1") return "99";
  if (placeholder == "+1") return "+99";
  return placeholder;
}

void Measure(const engine::GameObject& o, const std::string& where, engine::FontMetrics& metrics,
             std::vector<Misfit>& out, int& measured) {
  o.ForEachComponent<engine::Text>([&](engine::Text* t, engine::Component&) {
    if (t->text.empty()) return;
    ++measured;
    const engine::Rect rc = t->transform().rect();
    const engine::Vec2 s = t->transform().LocalToWorld().ScaleFactors();
    const float w = rc.width * s.x, h = rc.height * s.y;
    const bool resultScreen = where.find("VictoryLayer") != std::string::npos ||
                              where.rfind("@templates/VictoryScreen", 0) == 0 || where.rfind("@templates/Reward", 0) == 0 ||
                              where.rfind("@templates/ResourceDrop", 0) == 0;
    const std::string value = resultScreen ? Longest(t->text) : t->text;
    engine::TextLayoutRequest req = engine::TextRequest(*t, t->transform().LocalToWorld());
    req.text = value;
    const engine::TextBlock b = engine::LayoutText(req, metrics);
    if (static_cast<float>(b.width) > w + 0.5f || static_cast<float>(b.height) > h + 0.5f)
      out.push_back({where, t->text, b.width, b.height, w, h});
  });
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    const engine::GameObject& c = *o.GetChild(i);
    Measure(c, where.empty() ? c.name() : where + "/" + c.name(), metrics, out, measured);
  }
}

TEST(ShippedTexts, EveryTextFitsItsRectangleWithTheRealFont) {
  engine::HeadlessRunner runner;
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runner.scene(), "scenes/main");
  // Every template file, whether or not the main scene refers to it yet.
  for (const auto& f : std::filesystem::directory_iterator(engine::AssetsRoot() + "/templates"))
    if (f.path().extension() == ".json") runner.scene().LoadTemplate("templates/" + f.path().stem().string());

  sdl::FontSet fonts;
  sdl::TtfFontMetrics metrics(fonts);
  std::vector<Misfit> misfits;
  int measured = 0;
  Measure(runner.scene().root(), "", metrics, misfits, measured);
  Measure(runner.scene().templates(), "@templates", metrics, misfits, measured);
  // The walk reached the screens' texts at all (a scene that failed to
  // build, or a walk that stops at hidden layers, would pass unseen).
  EXPECT_GT(measured, 20);
  for (const Misfit& m : misfits)
    ADD_FAILURE() << m.where << ": \"" << m.text << "\" needs " << m.needW << " x " << m.needH << " px, its rectangle is "
                  << m.haveW << " x " << m.haveH;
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
}

}  // namespace
