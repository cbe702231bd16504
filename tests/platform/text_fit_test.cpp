// Every text of the shipped scenes (every layer and every template) fits its
// rectangle when laid out with the game's real font, in every language of the
// string table: the same layout and the same font metrics the window draws
// with, each text at the longest value the game writes into it (placeholders
// filled with their widest values). Russian texts fit at their own size; a
// text of another language may shrink within its limits (Text::bestFit) but
// must then fit. A text that wraps onto more lines than its rectangle holds,
// or a word wider than it, fails naming the object and the language.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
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
#include "support/screen_camera.h"
#include "../game/map/screens_fixture.h"
#include "game/map/CityCardController.h"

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

// The longest value the game writes into the text at `where`.
std::string LongestValue(const engine::Text& t, const std::string& where) {
  const std::string& lang = engine::Strings::Instance().language();
  const bool resultScreen = where.find("VictoryLayer") != std::string::npos ||
                            where.rfind("@templates/VictoryScreen", 0) == 0 || where.rfind("@templates/Reward", 0) == 0 ||
                            where.rfind("@templates/ResourceDrop", 0) == 0;
  std::string value = resultScreen ? Longest(t.text) : t.text;
  if (!t.key.empty() && t.text == t.Resolved(lang))  // a keyed text: its placeholders at their widest
    value = engine::Strings::Instance().Resolve(lang, t.key, LongestArgs(), t.count ? std::optional<long long>(9999)
                                                                                    : std::nullopt);
  return value;
}

// The text laid out with `value` as the window lays it out.
engine::TextBlock LayOut(const engine::Text& t, const std::string& value, engine::FontMetrics& metrics) {
  engine::TextLayoutRequest req = engine::TextRequest(t, t.transform().LocalToWorld());
  req.text = value;
  return engine::LayoutText(req, metrics);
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
    const std::string value = LongestValue(*t, where);
    const engine::TextBlock b = LayOut(*t, value, metrics);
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

// A box in screen pixels.
struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  // Whether the circle at c with radius r reaches into the box.
  bool Meets(engine::Vec2 c, float r) const {
    const float dx = std::max({x0 - c.x, 0.0f, c.x - x1}), dy = std::max({y0 - c.y, 0.0f, c.y - y1});
    return dx * dx + dy * dy < r * r;
  }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
  return os << "(" << b.x0 << ", " << b.y0 << ")-(" << b.x1 << ", " << b.y1 << ")";
}

Box WorldBox(const engine::RectTransform& t, const engine::Rect& local) {
  const engine::Affine m = t.LocalToWorld();
  Box b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const engine::Vec2 p : {local.min(), local.max(), engine::Vec2{local.x, local.y + local.height},
                               engine::Vec2{local.x + local.width, local.y}}) {
    const engine::Vec2 w = m.Apply(p);
    b = {std::min(b.x0, w.x), std::min(b.y0, w.y), std::max(b.x1, w.x), std::max(b.y1, w.y)};
  }
  return b;
}
Box RectBox(const engine::GameObject& o) { return WorldBox(o.transform(), o.transform().rect()); }

// Where a text is drawn at its longest value: the laid-out block placed in
// its rectangle by its alignment, as the window places it, with its outline.
Box InkBox(const engine::Text& t, const std::string& where, engine::FontMetrics& metrics) {
  const engine::TextBlock b = LayOut(t, LongestValue(t, where), metrics);
  const engine::Rect rc = t.transform().rect();
  const engine::Vec2 s = t.transform().LocalToWorld().ScaleFactors();
  const int align = static_cast<int>(t.alignment), col = align % 3, row = align / 3;
  const float lw = static_cast<float>(b.width) / s.x, lh = static_cast<float>(b.height) / s.y;
  const float lx = rc.x + (rc.width - lw) * static_cast<float>(col) / 2.0f;
  const float ly = row == 0 ? rc.y + rc.height - lh : row == 1 ? rc.y + (rc.height - lh) / 2 : rc.y;
  float grow = 0;
  t.gameObject().ForEachComponent<engine::Outline>([&](engine::Outline* o, engine::Component&) {
    grow = std::max({grow, std::abs(o->effectDistance.x), std::abs(o->effectDistance.y)});
  });
  return WorldBox(t.transform(), {lx - grow, ly - grow, lw + 2 * grow, lh + 2 * grow});
}

// The yarn balls of a background picture (circles filled with a yarn
// gradient), in the picture's own units: centre (y down) and radius.
std::vector<std::pair<engine::Vec2, float>> YarnBalls(const std::string& svgPath) {
  std::ifstream in(engine::AssetsRoot() + "/Resources/" + svgPath + ".svg");
  const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex ball(R"re(<circle cx="([-\d.]+)" cy="([-\d.]+)" r="([\d.]+)" fill="url\(#y)re");
  std::vector<std::pair<engine::Vec2, float>> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), ball); it != std::sregex_iterator(); ++it)
    out.push_back({{std::stof((*it)[1]), std::stof((*it)[2])}, std::stof((*it)[3])});
  return out;
}

// What stands clear of what on a screen: every text beside an icon (a
// counter, a star row, a button's label) clear of the icon; the pairs named;
// the texts named clear of the yarn balls of the screen's background picture.
struct Clearances {
  engine::FontMetrics& metrics;
  std::vector<std::string> faults;

  void TextsBesideIcons(const engine::GameObject& o, const std::string& where) {
    if (const engine::GameObject* parent = o.parent(); o.name() == "Icon" && parent)
      for (std::size_t i = 0; i < parent->childCount(); ++i) {
        const engine::GameObject& sibling = *parent->GetChild(i);
        const auto* t = sibling.GetComponent<engine::Text>();
        if (!t || t->text.empty()) continue;
        const Box ink = InkBox(*t, where, metrics), icon = RectBox(o);
        if (ink.Overlaps(icon))
          faults.push_back(where + ": \"" + LongestValue(*t, where) + "\" of " + sibling.name() + " " + Show(ink) +
                           " runs over the icon " + Show(icon));
      }
    for (std::size_t i = 0; i < o.childCount(); ++i)
      TextsBesideIcons(*o.GetChild(i), where + "/" + o.GetChild(i)->name());
  }

  // `a` (its text where drawn, or its rectangle) clear of `b`'s rectangle.
  void Apart(const engine::GameObject& layer, const std::string& a, const std::string& b) {
    const engine::GameObject* oa = layer.Find(a);
    const engine::GameObject* ob = layer.Find(b);
    if (!oa || !ob) {
      faults.push_back(layer.name() + ": no " + (oa ? b : a));
      return;
    }
    const auto* t = oa->GetComponent<engine::Text>();
    const Box ba = t ? InkBox(*t, layer.name() + "/" + a, metrics) : RectBox(*oa), bb = RectBox(*ob);
    if (ba.Overlaps(bb))
      faults.push_back(layer.name() + ": " + a + (t ? " \"" + LongestValue(*t, a) + "\" " : " ") + Show(ba) +
                       " overlaps " + b + " " + Show(bb));
  }

  // The text at `path` clear of the yarn balls of the picture the layer is drawn on.
  void ClearOfYarn(const engine::GameObject& layer, const std::string& path) {
    const auto* background = layer.GetComponent<engine::Image>();
    const engine::GameObject* o = layer.Find(path);
    const auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    if (!background || !background->sprite || !t) {
      faults.push_back(layer.name() + ": no background picture or no text " + path);
      return;
    }
    const auto balls = YarnBalls(background->sprite->path());
    if (balls.empty()) faults.push_back(layer.name() + ": no yarn balls found in " + background->sprite->path());
    const Box screen = RectBox(layer), ink = InkBox(*t, path, metrics);
    const float sx = (screen.x1 - screen.x0) / 720, sy = (screen.y1 - screen.y0) / 1280;
    for (const auto& [c, r] : balls) {
      const engine::Vec2 at{screen.x0 + c.x * sx, screen.y1 - c.y * sy};
      if (ink.Meets(at, r * sx))
        faults.push_back(layer.name() + ": " + path + " \"" + t->text + "\" " + Show(ink) + " runs over the yarn ball at (" +
                         std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    }
  }

  static std::string Show(const Box& b) {
    std::ostringstream os;
    os << b;
    return os.str();
  }
};

// Leaves the screen layer `from` for `to`, at once.
void Switch(test::Screens& g, Layer from, Layer to) {
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(from, ScreenManagerParamsModel(0, false));
  ScreenManagerEventManager::OnScreenLayerUpdate.Raise(to, ScreenManagerParamsModel(0, true));
  g.runner->Step();
  g.runner->Step();  // the map's title rule is applied where it opens, a frame later
}

// The lobby and the map as the game fills them, at their longest: four-digit
// star totals, every city's title on its card and its map, the previous
// city's card, the locked and the open next-city panel and the last city's;
// in every language every text fits, and none runs over the icon beside it,
// the map's title clear of the star counter and the home button, the lobby's
// hint clear of the yarn balls drawn behind it. With KP_SCREENSHOT_DIR set,
// each screen is written there as a PNG.
TEST(ShippedTexts, TheLobbyAndTheMapAtTheirLongestFitAndStandClearOfTheirNeighbours) {
  test::Screens g;
  sdl::FontSet fonts;
  sdl::TtfFontMetrics metrics(fonts);
  test::ScreenCamera camera;
  const int cities = static_cast<int>(ConfigCitiesContainer::Instance().GetCitiesModelsList().size());
  ASSERT_GE(cities, 2);
  const int levels = cities * 30;
  // Every level won: the last city's last level behind, 4500 stars.
  const test::Standing done = test::Standing()
                                  .Stars(std::vector<int>(static_cast<std::size_t>(levels), 3))
                                  .MaxLevel(levels + 1).ActiveLevel(levels).FreeStars(4500 - 3 * levels)
                                  .OpenedCity(cities).ActiveCity(cities);
  // On the first city, the rest locked, with as many stars.
  const test::Standing first = test::Standing().Stars(std::vector<int>(10, 3)).MaxLevel(11).ActiveLevel(11).FreeStars(4470);

  g.Open(Layer::Lobby);
  for (const std::string& lang : engine::Strings::Instance().Languages()) {
    SCOPED_TRACE(lang);
    ASSERT_TRUE(engine::SwitchLanguage(g.scene(), lang));
    std::vector<Misfit> misfits;
    Clearances clear{metrics, {}};
    int measured = 0, shrunk = 0;
    auto lobby = [&](const test::Standing& s, const std::string& name) {
      test::SetStanding(s);
      g.Reshow(Layer::Lobby);
      engine::GameObject& layer = *g.Layer("LobbyLayer");
      EXPECT_EQ(g.Layer("LobbyLayer")->GetComponentsInChildren<CityCardController>(false).size(),
                static_cast<std::size_t>(cities));
      Measure(layer, "LobbyLayer", metrics, misfits, measured, shrunk);
      clear.TextsBesideIcons(layer, "LobbyLayer");
      clear.Apart(layer, "Header/Stars", "Header/Language");
      clear.Apart(layer, "Header/Language", "Header/Shelter");
      clear.ClearOfYarn(layer, "Hint");
      camera.Shoot(g.scene(), "lobby_" + name + "_" + lang);
      if (!camera.dir.empty()) {
        // Every card of the list, a page at a time (the card for cities to come last).
        engine::GameObject* content = layer.Find("CityList/Content");
        const engine::Vec2 opened = content->transform().anchoredPosition;
        for (std::size_t page = 0; page < content->childCount(); ++page) {
          content->transform().anchoredPosition = {-720.0f * static_cast<float>(page), opened.y};
          g.runner->Step();
          camera.Shoot(g.scene(), "lobby_" + name + "_card" + std::to_string(page + 1) + "_" + lang);
        }
        content->transform().anchoredPosition = opened;
      }
    };
    lobby(first, "first_city");
    lobby(done, "every_city");

    auto map = [&](int city, const std::string& name) {
      UserCoreProgressContainer::Instance().SetCurCityId(city);
      Switch(g, g.Visible("LobbyLayer") ? Layer::Lobby : Layer::Map, Layer::Map);
      engine::GameObject& layer = *g.Layer("MapLayer");
      Measure(layer, "MapLayer", metrics, misfits, measured, shrunk);
      clear.TextsBesideIcons(layer, "MapLayer");
      clear.Apart(layer, "Hud/Top/CityTitle", "Hud/Top/Stars");
      clear.Apart(layer, "Hud/Top/CityTitle", "Hud/Top/BackToLobby");
      camera.Shoot(g.scene(), "map_" + name + "_" + lang);
      if (!camera.dir.empty()) {
        // Its two ends: the previous city's card, and the next city's panel.
        auto* content = layer.GetComponent<MapScreen>()->ScrollObject.get();
        const engine::Vec2 opened = content->transform().anchoredPosition;
        for (const auto& [end, x] : {std::pair<const char*, float>{"left", 0.0f},
                                     {"right", 720 - content->transform().rect().width}}) {
          content->transform().anchoredPosition = {x, 0};
          g.runner->Step();
          camera.Shoot(g.scene(), "map_" + name + "_" + end + "_" + lang);
        }
        content->transform().anchoredPosition = opened;
      }
    };
    test::SetStanding(first);
    map(1, "city1_locked_next");
    test::SetStanding(done);
    for (int city = 1; city <= cities; ++city) map(city, "city" + std::to_string(city));
    Switch(g, Layer::Map, Layer::Lobby);

    EXPECT_GT(measured, 100);
    for (const Misfit& m : misfits)
      ADD_FAILURE() << lang << ": " << m.where << ": \"" << m.text << "\" needs " << m.needW << " x " << m.needH
                    << " px at size " << m.size << " (its own " << m.ownSize << "), its rectangle is " << m.haveW << " x "
                    << m.haveH;
    for (const std::string& f : clear.faults) ADD_FAILURE() << lang << ": " << f;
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
