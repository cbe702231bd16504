// What the engine decides to draw, checked headless: the frame's plain draw
// commands (quads, fills, text runs) and the draw list that input shares.
#include <gtest/gtest.h>

#include "support/ui_box.h"

#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/render/draw_commands.h"
#include "engine/render/sprite_uses.h"
#include "engine/runtime.h"
#include "engine/res/resources.h"
#include "engine/runner.h"
#include "engine/time/scheduler.h"
#include "engine/time/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

using engine::DrawCommand;
using engine::DrawFrame;
using engine::GameObject;
using engine::HeadlessRunner;
using engine::Vec2;

namespace {

DrawFrame Build(HeadlessRunner& r) {
  engine::FixedFontMetrics metrics;
  DrawFrame f;
  engine::BuildDrawCommands(r.scene().drawList(), &metrics, nullptr, f);
  return f;
}

// The screen rectangle of a quad command: x, y of its lower-left corner, width, height.
engine::Rect Box(const DrawFrame& f, const DrawCommand& c) {
  const auto* v = f.Vertices(c);
  return {v[0].position.x, v[0].position.y, v[2].position.x - v[0].position.x, v[2].position.y - v[0].position.y};
}

TEST(DrawCommands, ImagesBecomeQuadsFillsShowTheirPartAndHiddenOrClearOnesNothing) {
  HeadlessRunner r;
  GameObject& plain = test::Box(r, "Plain", {100, 100});
  plain.GetComponent<engine::Image>()->color = {1, 0, 0, 0.5f};
  GameObject& bar = test::Box(r, "Bar", {300, 100});
  auto* img = bar.GetComponent<engine::Image>();
  img->imageType = engine::Image::Type::Filled;
  img->fillMethod = engine::Image::FillMethod::Horizontal;
  img->fillOrigin = 1;  // from the right
  img->SetFillAmount(0.25f);
  test::Box(r, "Hidden", {500, 100}).SetActive(false);
  GameObject& faded = test::Box(r, "Faded", {500, 300});
  faded.AddComponent<engine::CanvasGroup>()->alpha = 0;

  const DrawFrame f = Build(r);
  ASSERT_EQ(f.commands.size(), 2u);
  const DrawCommand& a = f.commands[0];
  EXPECT_EQ(a.kind, DrawCommand::Kind::Fill);
  EXPECT_TRUE(a.upright);
  EXPECT_EQ(a.color, (engine::Rgba8{255, 0, 0, 128}));
  EXPECT_EQ(Box(f, a), (engine::Rect{50, 50, 100, 100}));
  // A quarter from the right: the last 25 units, with the texture's last quarter.
  const DrawCommand& b = f.commands[1];
  EXPECT_EQ(Box(f, b), (engine::Rect{325, 50, 25, 100}));
  EXPECT_FLOAT_EQ(f.Vertices(b)[0].uv.x, 0.75f);
  EXPECT_FLOAT_EQ(f.Vertices(b)[2].uv.x, 1.0f);
}

TEST(DrawCommands, TextRunsSitInTheirRectangleByAlignmentOnWholePixels) {
  // FixedFontMetrics: every character is half the pixel size wide, a run is
  // the pixel size high and a line 7/6 of it. "abcd" at 20 px: a 40 × 20 run
  // at the top of a 40 × 23 block.
  struct Case {
    engine::TextAnchor anchor;
    Vec2 lowerLeft;  // of the run, for a 100 × 60 rectangle at (50, 70)..(150, 130)
  };
  const Case cases[] = {
      {engine::TextAnchor::UpperLeft, {50, 110}},
      {engine::TextAnchor::MiddleCenter, {80, 92}},  // the block's top at 111.5, rounded up
      {engine::TextAnchor::LowerRight, {110, 73}},
  };
  for (const Case& c : cases) {
    HeadlessRunner r;
    GameObject& o = r.scene().CreateObject("Label");
    o.transform().anchorMin = o.transform().anchorMax = {0, 0};
    o.transform().anchoredPosition = {100, 100};
    o.transform().sizeDelta = {100, 60};
    auto* t = o.AddComponent<engine::Text>();
    t->text = "abcd";
    t->fontSize = 20;
    t->alignment = c.anchor;
    const DrawFrame f = Build(r);
    ASSERT_EQ(f.commands.size(), 1u);
    EXPECT_EQ(f.commands[0].kind, DrawCommand::Kind::Text);
    EXPECT_EQ(f.RunText(f.runs[f.commands[0].run]), "abcd");
    EXPECT_EQ(Box(f, f.commands[0]), (engine::Rect{c.lowerLeft.x, c.lowerLeft.y, 40, 20}))
        << "anchor " << static_cast<int>(c.anchor);
  }
}

TEST(DrawCommands, AWordThatDoesNotFitWrapsAndAnOutlineDrawsFourCopiesFirst) {
  HeadlessRunner r;
  GameObject& o = r.scene().CreateObject("Label");
  o.transform().sizeDelta = {60, 100};  // "abc" is 30 wide at 20 px, "abc def" 70
  auto* t = o.AddComponent<engine::Text>();
  t->text = "abc def";
  t->fontSize = 20;
  t->color = {1, 1, 1, 1};
  auto* outline = o.AddComponent<engine::Outline>();
  outline->effectColor = {0, 0, 0, 1};
  const DrawFrame f = Build(r);
  // Two lines: four outline copies of the block, then the text above them.
  ASSERT_EQ(f.commands.size(), 10u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.commands[i].color, (engine::Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(f.commands[8].color, (engine::Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(f.RunText(f.runs[f.commands[8].run]), "abc");
  EXPECT_EQ(f.RunText(f.runs[f.commands[9].run]), "def");
  // The copies draw the text's own runs: its characters are in the frame once.
  EXPECT_EQ(f.text, "abcdef");
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.commands[i].run, f.commands[8 + i % 2].run) << i;
  EXPECT_GT(Box(f, f.commands[8]).y, Box(f, f.commands[9]).y);  // the first line above the second
  // The default outline distance (1, -1): copies one unit to each side.
  EXPECT_FLOAT_EQ(Box(f, f.commands[0]).x - Box(f, f.commands[8]).x, 1);
}

// Counts a layout's measurements: a block served from the cache makes none.
class CountingMetrics final : public engine::FontMetrics {
 public:
  Face Metrics(int px, bool bold) override {
    ++calls;
    return fixed.Metrics(px, bold);
  }
  int Width(std::string_view s, int px, bool bold) override {
    ++calls;
    return fixed.Width(s, px, bold);
  }
  engine::FixedFontMetrics fixed;
  int calls = 0;
};

TEST(TextLayoutCache, KeepsTheMostRecentlyUsedBlocksWithinItsBound) {
  CountingMetrics metrics, other;
  engine::TextLayoutCache cache(2);
  // Whether the text had to be laid out; the request's string is gone after the call.
  auto laidOut = [&](const char* text, CountingMetrics& m) {
    const std::string owned(text);
    engine::TextLayoutRequest req;
    req.text = owned;
    const int before = m.calls;
    const engine::TextBlock& b = cache.Get(req, m);
    EXPECT_EQ(b.PieceText(b.pieces.at(0)), text);
    return m.calls > before;
  };
  EXPECT_TRUE(laidOut("a", metrics));
  EXPECT_TRUE(laidOut("b", metrics));
  EXPECT_FALSE(laidOut("a", metrics));  // now the most recently used
  EXPECT_TRUE(laidOut("c", metrics));   // full: "b", the least recently used, goes
  EXPECT_FALSE(laidOut("a", metrics));
  EXPECT_FALSE(laidOut("c", metrics));
  EXPECT_TRUE(laidOut("b", metrics));
  // Blocks laid out with other metrics do not serve.
  EXPECT_TRUE(laidOut("b", other));
}

TEST(DrawCommands, TwoEqualFramesCompareEqualAndAMoveDoesNot) {
  HeadlessRunner r;
  GameObject& o = test::Box(r, "Box", {100, 100});
  const DrawFrame a = Build(r);
  EXPECT_EQ(a, Build(r));
  o.transform().anchoredPosition = {101, 100};
  r.scene().InvalidateDrawList();
  EXPECT_FALSE(a == Build(r));
}

// A picture far wider than the screen is drawn in tiles: exactly the tiles
// that overlap the screen (a tile that only touches its edge is not), each a
// quad over its own pixels whose texture coordinates span the tile; those
// within the margin are noted as near, the rest are nothing.
TEST(DrawCommands, ABigPictureDrawsTheTilesOnTheScreenAndNotesThoseInTheMargin) {
  HeadlessRunner r;  // 720 × 1280, one design unit a pixel
  auto wide = std::make_shared<engine::Sprite>("Test/wide", "wide.svg", Vec2{3000, 1200}, true);
  GameObject& o = test::Box(r, "Wide", {0, 640});
  o.transform().sizeDelta = {3000, 1200};  // top at y 1240, bottom at 40
  o.GetComponent<engine::Image>()->sprite = wide;
  engine::Tiling tiling;
  tiling.screen = {720, 1280};
  tiling.tileW = 240;
  tiling.tileH = 1024;
  tiling.margin = 128;
  const auto build = [&](float left) {
    o.transform().anchoredPosition = {left + 1500, 640};
    r.scene().InvalidateDrawList();
    engine::FixedFontMetrics metrics;
    DrawFrame f;
    engine::BuildDrawCommands(r.scene().drawList(), &metrics, nullptr, f, tiling);
    return f;
  };
  const auto columns = [](const auto& tiles) {
    std::vector<int> xs;
    for (const auto& t : tiles)
      if (t.tile.y == 0) xs.push_back(t.tile.x);
    return xs;
  };

  // Tile edges at 0 and 720: the columns from 0 to 720 are drawn.
  const DrawFrame f = build(-480);
  ASSERT_EQ(f.commands.size(), 6u);  // three columns, two rows (1024 and the 176 left)
  EXPECT_EQ(columns(f.commands), (std::vector<int>{480, 720, 960}));
  for (const DrawCommand& c : f.commands) {
    EXPECT_EQ(c.kind, DrawCommand::Kind::Sprite);
    EXPECT_EQ(c.sprite, wide.get());
    EXPECT_EQ(c.pixelW, 3000);
    EXPECT_EQ(c.pixelH, 1200);
    EXPECT_TRUE(c.upright);
    EXPECT_EQ(c.tile.w, 240);
    EXPECT_EQ(c.tile.h, c.tile.y == 0 ? 1024 : 176);
    const engine::Rect box = Box(f, c);
    EXPECT_EQ(box.x, -480.0f + static_cast<float>(c.tile.x));
    EXPECT_EQ(box.width, 240);
    EXPECT_EQ(box.y + box.height, 1240.0f - static_cast<float>(c.tile.y));
    EXPECT_EQ(box.height, static_cast<float>(c.tile.h));
    EXPECT_EQ(f.Vertices(c)[1].uv, (Vec2{0, 0}));
    EXPECT_EQ(f.Vertices(c)[3].uv, (Vec2{1, 1}));
  }
  // The margin of 128 reaches the columns either side, not the next ones.
  ASSERT_EQ(f.nearTiles.size(), 4u);
  EXPECT_EQ(columns(f.nearTiles), (std::vector<int>{240, 1200}));

  // A pixel further left: the next column reaches into the screen by a pixel.
  EXPECT_EQ(columns(build(-481).commands), (std::vector<int>{480, 720, 960, 1200}));
  // The far end: the last column keeps what is left of the picture.
  const DrawFrame end = build(720 - 3000);
  EXPECT_EQ(columns(end.commands), (std::vector<int>{2160, 2400, 2640, 2880}));
  EXPECT_EQ(end.commands.back().tile.w, 120);
  EXPECT_EQ(columns(end.nearTiles), (std::vector<int>{1920}));
}

TEST(DrawCommands, OnlyBigUprightWholePicturesAreDrawnInTiles) {
  engine::Tiling tiling;
  tiling.screen = {720, 1280};
  tiling.tileW = 240;
  tiling.tileH = 1024;
  EXPECT_FALSE(engine::DrawnInTiles({960, 1280}, tiling)) << "a tile wider than the screen";
  EXPECT_TRUE(engine::DrawnInTiles({961, 1280}, tiling));
  EXPECT_FALSE(engine::DrawnInTiles({720, 2304}, tiling));
  EXPECT_TRUE(engine::DrawnInTiles({720, 2305}, tiling));
  EXPECT_FALSE(engine::DrawnInTiles({5000, 5000}, engine::Tiling{})) << "no screen: nothing is tiled";

  HeadlessRunner r;
  auto wide = std::make_shared<engine::Sprite>("Test/wide", "wide.svg", Vec2{3000, 1200}, true);
  auto bitmap = std::make_shared<engine::Sprite>("Test/wide_png", "wide.png", Vec2{3000, 1200}, false);
  GameObject& turned = test::Box(r, "Turned", {360, 640});
  turned.transform().sizeDelta = {3000, 1200};
  turned.transform().localRotation = 10;
  turned.GetComponent<engine::Image>()->sprite = wide;
  GameObject& filled = test::Box(r, "Filled", {360, 640});
  filled.transform().sizeDelta = {3000, 1200};
  auto* fill = filled.GetComponent<engine::Image>();
  fill->sprite = wide;
  fill->imageType = engine::Image::Type::Filled;
  fill->fillMethod = engine::Image::FillMethod::Horizontal;
  fill->SetFillAmount(0.5f);
  GameObject& png = test::Box(r, "Bitmap", {360, 640});
  png.transform().sizeDelta = {3000, 1200};
  png.GetComponent<engine::Image>()->sprite = bitmap;
  engine::FixedFontMetrics metrics;
  DrawFrame f;
  engine::BuildDrawCommands(r.scene().drawList(), &metrics, nullptr, f, tiling);
  ASSERT_EQ(f.commands.size(), 3u);
  for (const DrawCommand& c : f.commands) EXPECT_TRUE(c.tile.whole());
  EXPECT_TRUE(f.nearTiles.empty());
  EXPECT_EQ(engine::TilesOf(500, 300, tiling).size(), 3u);
  EXPECT_EQ(engine::TilesOf(500, 300, tiling).back(), (engine::PictureTile{480, 0, 20, 300}));
}

// Counts drags; a drag may hide another object, which changes what is hit.
class Counter : public engine::Behaviour, public engine::IDragHandler, public engine::IPointerDownHandler {
  ENGINE_COMPONENT(Counter)
 public:
  int drags = 0;
  engine::GameObject* hideOnDown = nullptr;
  void OnPointerDown(engine::PointerEventData&) override {
    if (hideOnDown) hideOnDown->SetActive(false);
  }
  void OnDrag(engine::PointerEventData&) override { ++drags; }
};

TEST(FrameDrawList, PointerEventsOfAFrameShareOneDrawListUntilTheTreeChanges) {
  HeadlessRunner r;
  GameObject& a = test::Box(r, "A", {100, 100});
  auto* counter = a.AddComponent<Counter>();
  r.Step();
  const auto before = r.scene().drawListBuilds();
  r.PointerDown({100, 100});
  for (int i = 1; i <= 6; ++i) r.PointerMove({100.0f + 5.0f * static_cast<float>(i), 100});
  r.Step();  // one frame: a press and six moves
  EXPECT_EQ(counter->drags, 5);  // the drag begins at 10 px, on the second move
  EXPECT_EQ(r.scene().drawListBuilds() - before, 1u);
  r.PointerUp({130, 100});
  r.Step();

  // A handler that hides the object on top makes the next event of the same
  // frame hit what is under it.
  GameObject& top = test::Box(r, "Top", {300, 300});
  GameObject& under = test::Box(r, "Under", {300, 300});
  under.SetAsLastSibling();
  top.SetAsLastSibling();
  top.AddComponent<Counter>()->hideOnDown = &top;
  r.Step();
  r.PointerDown({300, 300});
  r.PointerUp({300, 300});
  r.PointerDown({300, 300});
  r.Step();
  EXPECT_EQ(engine::Input::Raycast(r.scene(), {300, 300}), &under);
}

TEST(ComponentLookups, AComponentAddedAfterALookupIsFoundAndBasesFindDerivedTypes) {
  HeadlessRunner r;
  GameObject& o = r.scene().CreateObject("O");
  EXPECT_EQ(o.GetComponent<engine::Image>(), nullptr);
  EXPECT_EQ(o.GetComponent<engine::Graphic>(), nullptr);
  auto* img = o.AddComponent<engine::Image>();
  EXPECT_EQ(o.GetComponent<engine::Image>(), img);
  EXPECT_EQ(o.GetComponent<engine::Graphic>(), img);
  EXPECT_EQ(o.GetComponent<engine::IRaycastTarget>(), static_cast<engine::IRaycastTarget*>(img));
  auto* text = o.AddComponent<engine::Text>();
  EXPECT_EQ(o.GetComponents<engine::Graphic>(), (std::vector<engine::Graphic*>{img, text}));
}

class Waiter : public engine::Behaviour {
  ENGINE_COMPONENT(Waiter)
 public:
  engine::Routine Wait(double s) { co_await engine::WaitSeconds(s); }
  engine::Routine EveryFrame() {
    for (;;) co_await engine::NextFrame{};
  }
  // A slow start whose first frames move nothing visible.
  engine::Routine Fade(double seconds) {
    auto fade = engine::Tween(seconds, [this](float p) { progress = p; }, engine::Ease::InQuint);
    co_await fade;
  }
  float progress = -1;
};

// Keeps the window awake from its Update for `seconds` when asked to.
class Shaker : public engine::Behaviour {
  ENGINE_COMPONENT(Shaker)
 public:
  double keepFor = -1;
  void Update() override {
    if (keepFor >= 0) engine::Screen::KeepAwake(keepFor);
    keepFor = -1;
  }
};

bool MayRest(HeadlessRunner& r) { return r.runtime().frameTime() >= r.runtime().awakeUntil(); }

TEST(IdleWindow, TheSchedulerTellsWhenItsNextTimedEventIsDue) {
  HeadlessRunner r;
  auto* w = r.scene().CreateObject("W").AddComponent<Waiter>();
  r.Step(0.25);
  EXPECT_EQ(r.runtime().scheduler().NextDue(), std::numeric_limits<double>::infinity());
  w->StartCoroutine(w->Wait(1.5));
  EXPECT_DOUBLE_EQ(r.runtime().scheduler().NextDue(), 1.75);
  w->Invoke([] {}, 0.5f);
  EXPECT_DOUBLE_EQ(r.runtime().scheduler().NextDue(), 0.75);
  auto c = w->StartCoroutine(w->EveryFrame());
  EXPECT_DOUBLE_EQ(r.runtime().scheduler().NextDue(), 0.25);  // due at once: every frame
  w->StopCoroutine(c);
  r.Step(0.25);
  EXPECT_DOUBLE_EQ(r.runtime().scheduler().NextDue(), 0.75);
}

TEST(IdleWindow, ARunningTweenIsDueEveryFrameUntilItEnds) {
  HeadlessRunner r;
  auto* w = r.scene().CreateObject("W").AddComponent<Waiter>();
  r.Step(0.25);
  w->StartCoroutine(w->Fade(0.5));
  r.Step(0.125);
  EXPECT_EQ(r.runtime().scheduler().NextDue(), 0.375) << "parked on its step, still running";
  r.Step(0.25);
  EXPECT_LT(w->progress, 1.0f);
  EXPECT_EQ(r.runtime().scheduler().NextDue(), 0.625);
  r.Step(0.125);
  EXPECT_EQ(w->progress, 1.0f);
  EXPECT_EQ(r.runtime().scheduler().NextDue(), std::numeric_limits<double>::infinity()) << "ended: nothing waits";
}

TEST(IdleWindow, KeepAwakeHoldsThroughTheFrameItNames) {
  HeadlessRunner r;
  auto* s = r.scene().CreateObject("S").AddComponent<Shaker>();
  r.Step(0.25);
  EXPECT_TRUE(MayRest(r));
  s->keepFor = 0;
  r.Step(0.25);
  EXPECT_FALSE(MayRest(r)) << "0: this frame does not rest";
  r.Step(0.25);
  EXPECT_TRUE(MayRest(r));
  s->keepFor = 0.5;
  r.Step(0.25);  // asked at 1.0: awake through the frame at 1.5
  r.Step(0.25);
  EXPECT_FALSE(MayRest(r));
  r.Step(0.25);
  EXPECT_FALSE(MayRest(r)) << "the frame at 1.5 itself stays awake";
  r.Step(0.25);
  EXPECT_TRUE(MayRest(r));
}

TEST(SpriteUses, EveryLayerAndTemplateSpriteWithEachSizeItIsDrawnAt) {
  engine::Runtime::Options small;
  small.screen = {360, 640};
  HeadlessRunner r(small);
  auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/UI/panel");
  ASSERT_TRUE(sprite);
  GameObject& shown = test::Box(r, "Shown", {100, 100});
  shown.GetComponent<engine::Image>()->sprite = sprite;
  GameObject& hidden = test::Box(r, "Hidden", {100, 100});
  hidden.transform().sizeDelta = {300, 50};
  hidden.GetComponent<engine::Image>()->sprite = sprite;
  hidden.SetActive(false);
  GameObject& tpl = r.scene().templates().AddChild("Template");
  tpl.transform().sizeDelta = {80, 400};
  tpl.AddComponent<engine::Image>()->sprite = sprite;

  const auto uses = engine::CollectSpriteUses(r.scene());
  ASSERT_EQ(uses.size(), 1u);
  EXPECT_EQ(uses[0].sprite, sprite.get());
  EXPECT_TRUE(uses[0].shown);
  // The canvas scale is 0.5: the hidden one is widest (150 px), the
  // template, scaled like the canvas once instantiated, tallest (200 px).
  EXPECT_FLOAT_EQ(uses[0].pixels.x, 150);
  EXPECT_FLOAT_EQ(uses[0].pixels.y, 200);
  // Each size it is drawn at, largest first, for a raster of its own size.
  ASSERT_EQ(uses[0].sizes.size(), 3u);
  EXPECT_EQ(uses[0].sizes[0], (engine::Vec2{40, 200}));
  EXPECT_EQ(uses[0].sizes[1], (engine::Vec2{150, 25}));
  EXPECT_EQ(uses[0].sizes[2], (engine::Vec2{50, 50}));
}

}  // namespace
