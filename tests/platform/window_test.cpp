// The window's pieces that decide what reaches the screen: full screen on
// and off, frames that change nothing, pictures made once, and the frame
// report's figures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/ui_box.h"

#include "engine/object/scene.h"
#include "engine/res/resources.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "platform/sdl/frame_report.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace {

// SDL's dummy video driver keeps the full-screen size after leaving full
// screen, as Xvfb without a window manager does.
TEST(Fullscreen, OffAgainTheViewportFollowsTheWindowBackToItsSize) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* w = SDL_CreateWindow("t", 0, 0, 450, 800, SDL_WINDOW_RESIZABLE);
  ASSERT_TRUE(w);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_TRUE(r);
  sdl::FullscreenSwitch fs;
  const sdl::Viewport small = sdl::CurrentMapping(w, r).viewport;
  EXPECT_EQ(small, sdl::ComputeViewport(450, 800));
  fs.Toggle(w);
  EXPECT_TRUE(fs.on());
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(sdl::CurrentMapping(w, r).viewport, sdl::ComputeViewport(mode.w, mode.h));
  fs.Toggle(w);
  EXPECT_FALSE(fs.on());
  EXPECT_EQ(sdl::CurrentMapping(w, r).viewport, small);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A renderer with the given options on a small offscreen target (360 × 640,
// the canvas at half scale) and a runner of the same screen.
struct SmallTarget {
  sdl::OffscreenTarget target{360, 640};
  engine::HeadlessRunner runner{Options()};
  sdl::SdlRenderer renderer;

  explicit SmallTarget(sdl::SdlRenderer::Options o = {}) : renderer(target.renderer(), o) {}
  static engine::Runtime::Options Options() {
    engine::Runtime::Options o;
    o.screen = {360, 640};
    return o;
  }
};

// A picture stretched over the whole screen, as a background is.
engine::GameObject& Background(engine::HeadlessRunner& runner, std::shared_ptr<engine::Sprite> sprite) {
  engine::GameObject& bg = runner.scene().CreateObject("Background");
  bg.transform().anchorMin = {0, 0};
  bg.transform().anchorMax = {1, 1};
  bg.transform().sizeDelta = {0, 0};
  bg.AddComponent<engine::Image>()->sprite = std::move(sprite);
  return bg;
}

TEST(Redraw, AFrameThatChangesNothingIsNotDrawnAgain) {
  SmallTarget t;
  auto& [target, runner, renderer] = t;
  engine::GameObject& box = test::Box(runner, "Box", {100, 100});
  renderer.Render(runner.scene());
  EXPECT_TRUE(renderer.frameChanged());
  runner.scene().InvalidateDrawList();
  renderer.Render(runner.scene());
  EXPECT_FALSE(renderer.frameChanged());
  box.GetComponent<engine::Image>()->color = {0, 1, 0, 1};
  runner.scene().InvalidateDrawList();
  renderer.Render(runner.scene());
  EXPECT_TRUE(renderer.frameChanged());
  renderer.Invalidate();  // the window was exposed
  renderer.Render(runner.scene());
  EXPECT_TRUE(renderer.frameChanged());
  EXPECT_EQ(renderer.stats().framesDrawn, 3u);
}

TEST(Redraw, OnlyThePartThatChangedIsDrawnAgainWhenTheTargetKeepsItsPixels) {
  sdl::SdlRenderer::Options o;
  o.partialRedraw = true;
  SmallTarget t(o);
  auto& [target, runner, renderer] = t;
  renderer.SetViewport(sdl::ComputeViewport(360, 640));
  test::Box(runner, "Still", {300, 300}).GetComponent<engine::Image>()->color = {1, 0, 0, 1};
  engine::GameObject& moving = test::Box(runner, "Moving", {100, 100});
  renderer.Render(runner.scene());
  EXPECT_TRUE(renderer.redrewAll());
  moving.transform().anchoredPosition = {110, 100};
  runner.scene().InvalidateDrawList();
  renderer.Render(runner.scene());
  ASSERT_FALSE(renderer.redrewAll());
  // The box before and after (design 50..160 × 50..150 at half scale), a
  // little margin, and nothing of the still one.
  ASSERT_EQ(renderer.redrawn().size(), 1u);  // before and after overlap: one box
  const SDL_Rect part = renderer.redrawn().front();
  EXPECT_LE(part.x, 25);
  EXPECT_GE(part.x + part.w, 80);
  EXPECT_LT(part.x + part.w, 150);
  target.Flush();
  EXPECT_EQ(target.PixelAt(150, 640 - 150).r, 255);  // the still box is still there
  EXPECT_EQ(target.PixelAt(27, 640 - 50).r, 24);     // where the moving box was: background again
}

TEST(Redraw, ChangesFarApartAreRedrawnAsBoxesOfTheirOwn) {
  sdl::SdlRenderer::Options o;
  o.partialRedraw = true;
  SmallTarget t(o);
  auto& [target, runner, renderer] = t;
  renderer.SetViewport(sdl::ComputeViewport(360, 640));
  // A bar along the top and a box low down, as a round's countdown and a dragged cat.
  engine::GameObject& bar = test::Box(runner, "Bar", {360, 1240});
  bar.transform().sizeDelta = {600, 40};
  engine::GameObject& cat = test::Box(runner, "Cat", {200, 200});
  renderer.Render(runner.scene());
  target.Flush();
  // A mark between them that only a redraw of that part would paint over.
  SDL_Rect mark{170, 300, 4, 4};
  SDL_FillRect(target.surface(), &mark, SDL_MapRGB(target.surface()->format, 0, 255, 0));
  bar.transform().sizeDelta = {580, 40};
  cat.transform().anchoredPosition = {210, 200};
  runner.scene().InvalidateDrawList();
  renderer.Render(runner.scene());
  ASSERT_FALSE(renderer.redrewAll());
  const std::vector<SDL_Rect> parts = renderer.redrawn();
  ASSERT_EQ(parts.size(), 2u);
  long long area = 0;
  for (const SDL_Rect& p : parts) area += static_cast<long long>(p.w) * p.h;
  EXPECT_LT(area, 360 * 640 / 8);
  target.Flush();
  EXPECT_EQ(target.PixelAt(171, 301).g, 255) << "the part between the two was drawn again";
  // The box was at pixels 75..125 across and is at 80..130 now.
  EXPECT_EQ(target.PixelAt(77, 640 - 100).r, 24) << "where the box was: background again";
  EXPECT_EQ(target.PixelAt(128, 640 - 100).r, 255) << "the box where it is now";
}

// A window's renderer (pictures made on workers) on an offscreen target of
// the window's default size, where the canvas scale is 1.2: design sizes
// come out fractional in pixels, as on most phones.
struct WindowPictures {
  static constexpr int kW = 864, kH = 1536;
  sdl::OffscreenTarget target{kW, kH};
  engine::HeadlessRunner runner{Options()};
  double now = 0;  // the pictures' clock
  sdl::SdlRenderer renderer{target.renderer(), RendererOptions(target, now)};

  static engine::Runtime::Options Options() {
    engine::Runtime::Options o;
    o.screen = {kW, kH};
    return o;
  }
  static sdl::SdlRenderer::Options RendererOptions(const sdl::OffscreenTarget& t, double& now) {
    sdl::SdlRenderer::Options o;
    o.asyncPictures = true;
    o.target = t.surface();
    o.clock = [&now] { return now; };
    return o;
  }
  WindowPictures() { renderer.SetViewport(sdl::ComputeViewport(kW, kH)); }

  engine::GameObject& Picture(const char* name, const char* sprite, engine::Vec2 at, engine::Vec2 size) {
    engine::GameObject& o = test::Box(runner, name, at);
    o.transform().sizeDelta = size;
    o.GetComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>(sprite);
    return o;
  }
  void Frame() {
    runner.scene().InvalidateDrawList();
    renderer.Render(runner.scene());
  }
};

TEST(Pictures, APictureAtRestIsCopiedPixelForPixelFromARasterOfItsDrawnSize) {
  // Design sizes times 1.2 are rarely whole pixels, nor are the places; a
  // picture drawn at a tenth of another use of it gets a raster of its own.
  struct Case {
    const char* name;
    const char* sprite;
    engine::Vec2 at, size;
  } cases[] = {
      {"the whole screen", "Sprites/UI/policy_bg", {360, 640}, {720, 1280}},
      {"a star at a fractional place and size", "Sprites/UI/star_big", {123.4f, 456.7f}, {84, 84}},
      {"a thumbnail of the same background", "Sprites/UI/policy_bg", {500, 300}, {72, 128}},
  };
  WindowPictures w;
  long long area = 0;
  for (const Case& c : cases) {
    w.Picture(c.name, c.sprite, c.at, c.size);
    const long long px = std::lround(c.size.x * 1.2f), py = std::lround(c.size.y * 1.2f);
    area += std::min<long long>(px * py, WindowPictures::kW * WindowPictures::kH);
  }
  w.Frame();  // prepares every picture of the scene
  w.renderer.FinishPictures();
  w.Frame();
  const auto& cost = w.renderer.lastCost();
  EXPECT_EQ(cost.resampledPixels, 0);
  EXPECT_EQ(cost.copiedPixels, area);
}

TEST(Pictures, APictureMadeInBandsIsThePictureMadeWhole) {
  // 720 × 1280 × 4 bytes is made in two bands; the seam, and every other
  // row, must come out as SDL_image makes the whole picture at that size.
  sdl::OffscreenTarget target(720, 1280);
  engine::Runtime::Options ro;
  engine::HeadlessRunner runner(ro);
  sdl::SdlRenderer renderer(target.renderer());
  auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/CitiesBackgrounds/city_1");
  ASSERT_TRUE(sprite);
  Background(runner, sprite);
  renderer.Render(runner.scene());
  target.Flush();
  SDL_Surface* whole = IMG_Load(sprite->file().c_str());
  ASSERT_TRUE(whole);
  ASSERT_EQ(whole->w, 720);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_RGBA32, 0);
  int worst = 0, compared = 0;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; x += 3) {
      const auto* p = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
      if (p[3] != 255) continue;
      const SDL_Color c = target.PixelAt(x, y);
      worst = std::max({worst, std::abs(c.r - p[0]), std::abs(c.g - p[1]), std::abs(c.b - p[2])});
      ++compared;
    }
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(whole);
  EXPECT_GT(compared, 250000);
  EXPECT_LE(worst, 2);
}

TEST(Pictures, APopInDrawsFromOneRasterAndOnlyAPictureKeptMagnifiedIsMadeAnew) {
  WindowPictures w;
  engine::GameObject& pop = w.Picture("Pop", "Sprites/UI/star_big", {360, 640}, {200, 200});
  w.Frame();
  w.renderer.FinishPictures();
  const auto made = w.renderer.stats().rasterisations;
  EXPECT_GE(made, 1u);
  // A pop-in from nothing to well past its size and back, a frame each.
  for (float s : {0.1f, 0.4f, 0.8f, 1.6f, 2.2f, 1.1f, 1.0f}) {
    w.now += 1.0 / 64;
    pop.transform().localScale = {s, s};
    w.Frame();
  }
  w.renderer.FinishPictures();
  EXPECT_EQ(w.renderer.stats().rasterisations, made);
  // Kept at more than 1.5 times its raster both ways for a second, it is
  // made anew, even on a screen that stands still (frames not drawn again).
  w.now = 1;
  pop.transform().localScale = {1.6f, 1.6f};
  w.Frame();
  for (double t : {0.5, 0.9375}) {
    w.now = 1 + t;
    w.renderer.Render(w.runner.scene());
    w.renderer.FinishPictures();
    EXPECT_EQ(w.renderer.stats().rasterisations, made) << t;
  }
  w.now = 2;
  w.renderer.Render(w.runner.scene());
  w.renderer.FinishPictures();
  EXPECT_EQ(w.renderer.stats().rasterisations, made + 1);
}

TEST(Pictures, APictureDroppedForMemoryComesBackFromItsCompressedCopyUnchanged) {
  sdl::SdlRenderer::Options o;
  o.asyncPictures = true;
  o.spriteCacheBytes = 1;  // no texture stays once it is not drawn
  SmallTarget t(o);
  auto& [target, runner, renderer] = t;
  engine::GameObject& bg = Background(runner, engine::Resources::Load<engine::Sprite>("Sprites/UI/policy_bg"));
  renderer.Render(runner.scene());
  renderer.FinishPictures();
  renderer.Render(runner.scene());
  target.Flush();
  const SDL_Color before = target.PixelAt(180, 500);
  const auto made = renderer.stats().rasterisations;
  // The first frames may have moved other pictures in and out already (the
  // workers' pace depends on the machine): count from here.
  const auto inflated = renderer.stats().inflations;
  bg.SetActive(false);
  for (int i = 0; i < 3; ++i) renderer.Render(runner.scene());
  EXPECT_EQ(renderer.stats().spriteTextures, 0u);
  bg.SetActive(true);
  renderer.Render(runner.scene());
  target.Flush();
  const SDL_Color after = target.PixelAt(180, 500);
  EXPECT_EQ(renderer.stats().inflations, inflated + 1);
  EXPECT_EQ(renderer.stats().rasterisations, made);
  EXPECT_EQ((std::array<int, 3>{before.r, before.g, before.b}), (std::array<int, 3>{after.r, after.g, after.b}));
}

// The map's background (2300 × 1280 design units, 2760 × 1536 pixels here)
// at a scroll that puts no tile edge on a screen edge.
engine::GameObject& MapBackground(engine::HeadlessRunner& runner, float left) {
  engine::GameObject& o = runner.scene().CreateObject("MapBg");
  o.transform().anchorMin = o.transform().anchorMax = {0, 0};
  o.transform().pivot = {0, 0};
  o.transform().anchoredPosition = {left, 0};
  o.transform().sizeDelta = {2300, 1280};
  o.AddComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>("Cities/map_bg_1");
  return o;
}

std::vector<std::uint8_t> Pixels(sdl::OffscreenTarget& target) {
  target.Flush();
  SDL_Surface* s = target.surface();
  const auto* px = static_cast<const std::uint8_t*>(s->pixels);
  return {px, px + static_cast<std::size_t>(s->pitch) * static_cast<std::size_t>(s->h)};
}

// Two drawings of a picture, in tiles and whole. A tile is its part of the
// picture made at the picture's size; its scale differs from the whole
// picture's in the last bits of a float, which may flip one of the
// rasteriser's five rows of samples on an edge that lies on one.
void ExpectAlike(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, const std::string& what) {
  ASSERT_EQ(a.size(), b.size());
  int worst = 0;
  std::size_t apart = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    worst = std::max(worst, std::abs(a[i] - b[i]));
    if (std::abs(a[i] - b[i]) > 2) ++apart;
  }
  EXPECT_LE(worst, 255 / 5 + 1) << what;
  EXPECT_LE(apart, a.size() / 10000) << what;
}

TEST(Pictures, APictureDrawnInTilesIsThePictureDrawnWhole) {
  constexpr int kW = WindowPictures::kW, kH = WindowPictures::kH;
  engine::Runtime::Options ro;
  ro.screen = {kW, kH};
  const auto draw = [&](bool tiles, float left) {
    sdl::OffscreenTarget target(kW, kH);
    engine::HeadlessRunner runner(ro);
    sdl::SdlRenderer::Options o;
    o.target = target.surface();
    o.tileBigPictures = tiles;
    sdl::SdlRenderer renderer(target.renderer(), o);
    renderer.SetViewport(sdl::ComputeViewport(kW, kH));
    MapBackground(runner, left);
    renderer.Render(runner.scene());
    EXPECT_EQ(renderer.stats().tileTextures > 0, tiles);
    return Pixels(target);
  };
  // No seam where tiles meet, at whole and fractional scrolls.
  for (const float left : {-300.4f, 0.0f, -1580.0f}) {
    ExpectAlike(draw(true, left), draw(false, left), std::to_string(left));
  }
}

TEST(Pictures, OnlyTheTilesOnAndNearTheScreenHoldTextures) {
  WindowPictures w;
  engine::GameObject& map = MapBackground(w.runner, 0);
  w.Frame();
  w.renderer.FinishPictures();
  // Columns of 256 pixels in two rows (1024 and 512): those on the 864
  // pixels of the screen or within its margin of 123, at each scroll.
  for (const float left : {0.0f, -300.4f, -1580.0f, -1580.0f, 0.0f}) {
    map.transform().anchoredPosition = {left, 0};
    w.Frame();
    w.Frame();  // the tiles that left the margin have gone
    const float x0 = std::round(left * 1.2f);
    std::size_t columns = 0;
    for (int x = 0; x < 2760; x += 256)
      if (x0 + static_cast<float>(x + 256) > -123 && x0 + static_cast<float>(x) < 864 + 123) ++columns;
    EXPECT_EQ(w.renderer.stats().tileTextures, columns * 2) << left;
    EXPECT_EQ(w.renderer.stats().spriteTextures, columns * 2) << left;
  }
  EXPECT_EQ(w.renderer.lastCost().resampledPixels, 0);

  // The window makes a few tiles of a row from one rasterisation of the
  // columns they span: the picture drawn whole, within the same bound.
  map.transform().anchoredPosition = {-300.4f, 0};
  w.Frame();
  const std::vector<std::uint8_t> tiled = Pixels(w.target);
  sdl::OffscreenTarget target(WindowPictures::kW, WindowPictures::kH);
  engine::HeadlessRunner runner(WindowPictures::Options());
  sdl::SdlRenderer::Options o;
  o.target = target.surface();
  o.tileBigPictures = false;
  sdl::SdlRenderer whole(target.renderer(), o);
  whole.SetViewport(sdl::ComputeViewport(WindowPictures::kW, WindowPictures::kH));
  MapBackground(runner, -300.4f);
  whole.Render(runner.scene());
  const std::vector<std::uint8_t> once = Pixels(target);
  ASSERT_EQ(tiled.size(), once.size());
  ExpectAlike(tiled, once, "the window's tiles");
}

TEST(Pictures, TexturesOfAHiddenScreenGoAndComeBackUnchangedWhenItReturns) {
  WindowPictures w;
  engine::GameObject& first = w.runner.scene().CreateObject("First");
  engine::GameObject& second = w.runner.scene().CreateObject("Second");
  engine::GameObject& a = test::Box(w.runner, "A", {300, 600}, &first);
  a.transform().sizeDelta = {300, 300};
  a.GetComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>("Sprites/UI/star_big");
  engine::GameObject& b = test::Box(w.runner, "B", {300, 600}, &second);
  b.transform().sizeDelta = {720, 1280};
  b.GetComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>("Sprites/UI/policy_bg");
  second.SetActive(false);
  w.Frame();
  w.renderer.FinishPictures();
  w.Frame();
  const std::vector<std::uint8_t> shown = Pixels(w.target);
  const auto made = w.renderer.stats().rasterisations;
  ASSERT_EQ(w.renderer.stats().spriteTextures, 1u);

  // The first screen hidden, the second shown: the star is drawn no more
  // and no shown object holds it, so its texture goes on the thirtieth
  // frame without it, although the budget has room for it.
  first.SetActive(false);
  second.SetActive(true);
  const auto inflated = w.renderer.stats().inflations;
  for (int i = 0; i < 29; ++i) {
    w.renderer.Invalidate();
    w.Frame();
    EXPECT_EQ(w.renderer.stats().spriteTextures, 2u) << "frame " << i;
  }
  w.renderer.Invalidate();
  w.Frame();
  EXPECT_EQ(w.renderer.stats().spriteTextures, 1u);

  // Back: unpacked again from its packed copy, not made again, the same pixels.
  second.SetActive(false);
  first.SetActive(true);
  w.Frame();
  EXPECT_EQ(w.renderer.stats().inflations, inflated + 2);  // the background, then the star
  EXPECT_EQ(w.renderer.stats().rasterisations, made);
  EXPECT_EQ(Pixels(w.target), shown);
}

TEST(FrameReport, MedianNinetyNinthPercentileAndTheCostliestFrames) {
  struct Case {
    int frames;
    double median, p99, max;  // ms, for frames of 1, 2, …, n ms
  };
  for (const Case c : {Case{1, 1, 1, 1}, Case{4, 2.5, 4, 4}, Case{100, 50.5, 99, 100}, Case{101, 51, 100, 101}}) {
    sdl::FrameReport r;
    for (int i = c.frames; i >= 1; --i) r.AddFrame(i / 1000.0);
    EXPECT_DOUBLE_EQ(r.MedianMs(), c.median) << c.frames;
    EXPECT_DOUBLE_EQ(r.P99Ms(), c.p99) << c.frames;
    EXPECT_DOUBLE_EQ(r.MaxMs(), c.max) << c.frames;
  }
  sdl::FrameReport r;
  EXPECT_FALSE(r.hasFirstPresent());
  r.SetFirstPresent(120.5);
  EXPECT_TRUE(r.hasFirstPresent());
  r.SetFirstPresent(999);  // only the first counts
  r.AddFrame(0.002, 0.001);
  r.SetRasterisationsDuringPlay(3);
  EXPECT_EQ(r.ToJson(),
            "{\"first_present_ms\": 120.500, \"frames\": 1, \"work_ms\": {\"median\": 2.000, \"p99\": 2.000, \"max\": "
            "2.000}, \"rasterisations_during_play\": 3, \"present_ms\": {\"median\": 1.000, \"p99\": 1.000, \"max\": "
            "1.000}}");
  // The costliest frames, costliest first, each with what it did; a frame
  // only as costly as the last one kept does not push it out.
  sdl::FrameReport worst;
  worst.KeepWorst(2);
  for (const auto& [ms, what] : std::vector<std::pair<double, std::string>>{{3, "a"}, {9, "b \"quoted\""}, {1, "c"}, {5, "d"}, {5, "e"}})
    worst.AddFrame(ms / 1000, 0, what);
  const std::string json = worst.ToJson();
  EXPECT_NE(json.find("\"worst\": [{\"frame\": 1, \"work_ms\": 9.000, \"what\": \"b \\\"quoted\\\"\"}, {\"frame\": 3, "
                      "\"work_ms\": 5.000, \"what\": \"d\"}]}"),
            std::string::npos)
      << json;
  EXPECT_EQ(worst.ToJson(false).find("worst"), std::string::npos);
}

}  // namespace
