// The window's pieces that decide what reaches the screen: full screen on
// and off, frames that change nothing, pictures made once, and the frame
// report's figures.
#include <gtest/gtest.h>

#include <SDL.h>

#include "support/ui_box.h"

#include "engine/object/scene.h"
#include "engine/res/resources.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "platform/sdl/frame_report.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"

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

TEST(Redraw, AFrameThatChangesNothingIsNotDrawnAgain) {
  sdl::OffscreenTarget target(360, 640);
  engine::Runtime::Options ro;
  ro.screen = {360, 640};
  engine::HeadlessRunner runner(ro);
  sdl::SdlRenderer renderer(target.renderer());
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
  sdl::OffscreenTarget target(360, 640);
  engine::Runtime::Options ro;
  ro.screen = {360, 640};
  engine::HeadlessRunner runner(ro);
  sdl::SdlRenderer::Options o;
  o.partialRedraw = true;
  sdl::SdlRenderer renderer(target.renderer(), o);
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
  const SDL_Rect part = renderer.redrawn();
  EXPECT_LE(part.x, 25);
  EXPECT_GE(part.x + part.w, 80);
  EXPECT_LT(part.x + part.w, 150);
  target.Flush();
  EXPECT_EQ(target.PixelAt(150, 640 - 150).r, 255);  // the still box is still there
  EXPECT_EQ(target.PixelAt(27, 640 - 50).r, 24);     // where the moving box was: background again
}

TEST(Pictures, AScalingAnimationDrawsFromOneRasterMadeOnAWorker) {
  sdl::OffscreenTarget target(720, 1280);
  engine::Runtime::Options ro;
  engine::HeadlessRunner runner(ro);
  sdl::SdlRenderer::Options o;
  o.asyncPictures = true;
  sdl::SdlRenderer renderer(target.renderer(), o);
  engine::GameObject& pop = test::Box(runner, "Pop", {360, 640});
  pop.transform().sizeDelta = {200, 200};
  pop.GetComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>("Sprites/UI/star_big");
  renderer.Render(runner.scene());  // prepares every picture of the scene
  renderer.FinishPictures();
  const auto made = renderer.stats().rasterisations;
  EXPECT_GE(made, 1u);
  // A pop-in from nothing to a little over its size and back.
  for (float s : {0.1f, 0.4f, 0.8f, 1.1f, 1.0f}) {
    pop.transform().localScale = {s, s};
    runner.scene().InvalidateDrawList();
    renderer.Render(runner.scene());
  }
  EXPECT_EQ(renderer.stats().rasterisations, made);
  // Drawn at more than 1.5 times its raster both ways, it is made anew.
  pop.transform().localScale = {1.6f, 1.6f};
  runner.scene().InvalidateDrawList();
  renderer.Render(runner.scene());
  renderer.FinishPictures();
  EXPECT_EQ(renderer.stats().rasterisations, made + 1);
}

TEST(Pictures, APictureDroppedForMemoryComesBackFromItsCompressedCopyUnchanged) {
  sdl::OffscreenTarget target(360, 640);
  engine::Runtime::Options ro;
  ro.screen = {360, 640};
  engine::HeadlessRunner runner(ro);
  sdl::SdlRenderer::Options o;
  o.asyncPictures = true;
  o.spriteCacheBytes = 1;  // no texture stays once it is not drawn
  sdl::SdlRenderer renderer(target.renderer(), o);
  engine::GameObject& bg = runner.scene().CreateObject("Background");
  bg.transform().anchorMin = {0, 0};
  bg.transform().anchorMax = {1, 1};
  bg.transform().sizeDelta = {0, 0};
  bg.AddComponent<engine::Image>()->sprite = engine::Resources::Load<engine::Sprite>("Sprites/UI/policy_bg");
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

TEST(FrameReport, MedianAndNinetyNinthPercentileByNearestRank) {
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
  r.SetFirstPresent(120.5);
  r.SetFirstPresent(999);  // only the first counts
  r.AddFrame(0.002, 0.001);
  r.SetRasterisationsDuringPlay(3);
  EXPECT_EQ(r.ToJson(),
            "{\"first_present_ms\": 120.500, \"frames\": 1, \"work_ms\": {\"median\": 2.000, \"p99\": 2.000, \"max\": "
            "2.000}, \"rasterisations_during_play\": 3, \"present_ms\": {\"median\": 1.000, \"p99\": 1.000, \"max\": "
            "1.000}}");
}

}  // namespace
