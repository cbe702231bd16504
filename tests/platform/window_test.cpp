// The window's pieces that decide what reaches the screen: full screen on
// and off, frames that change nothing, pictures made once, and the frame
// report's figures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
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

namespace sdl {
void PrintTo(const Viewport& v, std::ostream* os) { *os << v.w << "x" << v.h << " at " << v.x << "," << v.y; }
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.w << "x" << s.h; }
}  // namespace sdl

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

// What reaches the screen when SDL and the window system disagree on the
// window's size (full screen asked for where nothing resizes the window):
// the frame is drawn at the size the window really has, into the part of the
// renderer's output that shows, and the pointer lands where it is drawn.
TEST(Fullscreen, TheFrameIsDrawnAtTheSizeTheWindowReallyHas) {
  using sdl::ShownRows;
  using sdl::Viewport;
  using sdl::WindowSize;
  struct Case {
    const char* what;
    int sdlW, sdlH, outputW, outputH;
    std::optional<WindowSize> system;
    ShownRows rows;
    int drawableW, drawableH;
    Viewport drawnAt;  // in the renderer's output
  };
  // clang-format off
  const Case cases[] = {
      {"nothing to ask (other drivers)", 1080, 1920, 1080, 1920, std::nullopt, ShownRows::Top, 1080, 1920, {0, 0, 1080, 1920}},
      {"the window system agrees", 1080, 1920, 1080, 1920, WindowSize{1080, 1920}, ShownRows::Bottom, 1080, 1920, {0, 0, 1080, 1920}},
      {"no window manager, a window surface", 1080, 1920, 1080, 1920, WindowSize{450, 800}, ShownRows::Top, 450, 800, {0, 0, 450, 800}},
      {"no window manager, an OpenGL drawable", 1080, 1920, 1080, 1920, WindowSize{450, 800}, ShownRows::Bottom, 450, 800, {0, 1120, 450, 800}},
      {"a pixel narrower", 1080, 1920, 1080, 1920, WindowSize{1079, 1920}, ShownRows::Top, 1079, 1920, {0, 1, 1079, 1918}},
      {"high-DPI output, twice the window units", 1080, 1920, 2160, 3840, WindowSize{450, 800}, ShownRows::Top, 900, 1600, {0, 0, 900, 1600}},
      {"a wider window: bars left and right", 1080, 1920, 1080, 1920, WindowSize{600, 800}, ShownRows::Bottom, 600, 800, {75, 1120, 450, 800}},
      {"larger than SDL says: no more than the output", 450, 800, 450, 800, WindowSize{500, 900}, ShownRows::Top, 450, 800, {0, 0, 450, 800}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const sdl::ScreenMapping m = sdl::MappingFor(c.sdlW, c.sdlH, c.outputW, c.outputH, c.system, c.rows);
    EXPECT_EQ(m.drawableW, c.drawableW) << c.what;
    EXPECT_EQ(m.drawableH, c.drawableH) << c.what;
    EXPECT_EQ(m.outputViewport(), c.drawnAt) << c.what;
    EXPECT_EQ(m.screenSize(), (engine::Vec2{static_cast<float>(c.drawnAt.w), static_cast<float>(c.drawnAt.h)}))
        << c.what;
    // The window's centre, by mouse (window units of the real window) and by
    // touch (normalised over the size SDL believes), is the screen's centre.
    const WindowSize real = c.system.value_or(WindowSize{c.sdlW, c.sdlH});
    const float cx = static_cast<float>(real.w) / 2, cy = static_cast<float>(real.h) / 2;
    if (c.drawableW == c.outputW * real.w / c.sdlW && c.drawableH == c.outputH * real.h / c.sdlH) {
      const engine::Vec2 centre{static_cast<float>(c.drawnAt.w) / 2, static_cast<float>(c.drawnAt.h) / 2};
      const engine::Vec2 mouse = m.FromWindow(cx, cy);
      const engine::Vec2 touch = m.FromNormalized(cx / static_cast<float>(c.sdlW), cy / static_cast<float>(c.sdlH));
      EXPECT_NEAR(mouse.x, centre.x, 1) << c.what;
      EXPECT_NEAR(mouse.y, centre.y, 1) << c.what;
      EXPECT_NEAR(touch.x, centre.x, 1) << c.what;
      EXPECT_NEAR(touch.y, centre.y, 1) << c.what;
    }
  }
}

// An X server with no window manager (Xvfb, on a display number it picks),
// for as long as the object lives; none where Xvfb is not installed.
class BareXServer {
 public:
  BareXServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    // Nothing but system calls between fork and exec.
    const std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The server writes its display number once it takes connections.
    pollfd p{fds[0], POLLIN, 0};
    char buf[16] = {};
    if (pid_ > 0 && poll(&p, 1, 10000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0)
      display_ = ":" + std::string(buf, std::strcspn(buf, "\n"));
    close(fds[0]);
  }
  ~BareXServer() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// F11 on an X server without a window manager: nothing makes the window full
// screen, SDL reports the display's size all the same, and the game must go
// on drawing at the window's own size, in the part of the output that shows.
TEST(Fullscreen, WithNoWindowManagerTheGameKeepsDrawingAtTheWindowsOwnSize) {
  BareXServer x;
  if (x.display().empty()) GTEST_SKIP() << "no Xvfb";
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // as the window's software renderer
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* w = SDL_CreateWindow("t", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, SDL_WINDOW_RESIZABLE);
  ASSERT_TRUE(w);
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_TRUE(r);
  SDL_PumpEvents();
  const sdl::ScreenMapping windowed = sdl::CurrentMapping(w, r);
  EXPECT_EQ(windowed.outputViewport(), sdl::ComputeViewport(450, 800));
  sdl::FullscreenSwitch fs;
  fs.Toggle(w);
  ASSERT_TRUE(fs.on());
  SDL_PumpEvents();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  ASSERT_EQ(ww, 1080) << "SDL takes the display's size for the window's";
  EXPECT_EQ(sdl::SystemWindowSize(w), (sdl::WindowSize{450, 800}));
  const sdl::ScreenMapping full = sdl::CurrentMapping(w, r);
  EXPECT_EQ(full.outputViewport(), sdl::ComputeViewport(450, 800));
  EXPECT_EQ(full.windowW, 450);
  // Pressed at the window's lower-right corner, the mouse is at the screen's.
  const engine::Vec2 corner = full.FromWindow(449, 799);
  EXPECT_NEAR(corner.x, 449, 1);
  EXPECT_NEAR(corner.y, 1, 1);
  fs.Toggle(w);
  SDL_PumpEvents();
  EXPECT_EQ(sdl::CurrentMapping(w, r), windowed);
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

// A screen that stands still under a square turning every frame, as the
// result screen's rays: a backdrop and a translucent fill over all of it,
// drawn into the target's surface with or without keeping the bottom.
struct TurningOverStill {
  sdl::OffscreenTarget target{360, 640};
  engine::HeadlessRunner runner{SmallTarget::Options()};
  sdl::SdlRenderer renderer;
  engine::GameObject& backdrop = Whole("Backdrop", {0.9f, 0.8f, 0.2f, 1});
  engine::GameObject& fill = Whole("Fill", {0.1f, 0.2f, 0.6f, 0.45f});
  engine::GameObject& square = test::Box(runner, "Square", {360, 700});
  float turn = 0;

  explicit TurningOverStill(bool keep) : renderer(target.renderer(), RendererOptions(target, keep)) {
    renderer.SetViewport(sdl::ComputeViewport(360, 640));
    square.transform().sizeDelta = {700, 700};
    square.GetComponent<engine::Image>()->color = {1, 1, 1, 0.8f};
  }
  static sdl::SdlRenderer::Options RendererOptions(const sdl::OffscreenTarget& t, bool keep) {
    sdl::SdlRenderer::Options o;
    o.partialRedraw = true;
    o.target = t.surface();
    o.keepBottom = keep;
    return o;
  }
  engine::GameObject& Whole(const char* name, engine::Color color) {
    engine::GameObject& o = runner.scene().CreateObject(name);
    o.transform().anchorMin = {0, 0};
    o.transform().anchorMax = {1, 1};
    o.transform().sizeDelta = {0, 0};
    o.AddComponent<engine::Image>()->color = color;
    return o;
  }
  // The square a little further round, and the frame drawn.
  void Frame() {
    turn += 3;
    square.transform().localRotation = turn;
    runner.scene().InvalidateDrawList();
    renderer.Render(runner.scene());
    target.Flush();
  }
  // Pixels that differ from the other's, every fourth pixel each way.
  int Differing(const TurningOverStill& other) const {
    int n = 0;
    for (int y = 0; y < 640; y += 4)
      for (int x = 0; x < 360; x += 4) {
        const SDL_Color a = target.PixelAt(x, y), b = other.target.PixelAt(x, y);
        n += a.r != b.r || a.g != b.g || a.b != b.b;
      }
    return n;
  }
};

TEST(Redraw, TheBottomThatStaysTheSameIsKeptAndCopiedWithTheSamePixels) {
  TurningOverStill kept(true), drawn(false);
  const auto frame = [&] {
    kept.Frame();
    drawn.Frame();
  };
  frame();  // drawn whole
  frame();  // the backdrop and the fill the same as the frame before: once
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 0u);
  frame();  // twice: kept as this frame draws them
  EXPECT_TRUE(kept.renderer.lastCost().keptBottomMade);
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 2u);
  EXPECT_EQ(kept.renderer.stats().bottomsKept, 1u);
  for (int i = 0; i < 3; ++i) {
    frame();
    EXPECT_FALSE(kept.renderer.lastCost().keptBottomMade);
    EXPECT_EQ(kept.renderer.lastCost().keptCommands, 2u) << "copied, not drawn";
    EXPECT_FALSE(kept.renderer.redrewAll());
    EXPECT_EQ(kept.Differing(drawn), 0) << "frame " << i;
  }
  EXPECT_EQ(kept.renderer.stats().bottomsKept, 1u);
  EXPECT_EQ(drawn.renderer.stats().bottomsKept, 0u);
}

TEST(Redraw, AKeptBottomWhoseCommandsChangeIsDrawnAgainAndKeptAnew) {
  TurningOverStill kept(true), drawn(false);
  const auto frame = [&] {
    kept.Frame();
    drawn.Frame();
  };
  for (int i = 0; i < 4; ++i) frame();
  ASSERT_EQ(kept.renderer.lastCost().keptCommands, 2u);
  // The fill darker, as a fade going on: not what the kept pixels hold.
  for (TurningOverStill* t : {&kept, &drawn}) t->fill.GetComponent<engine::Image>()->color = {0.1f, 0.2f, 0.6f, 0.7f};
  frame();
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 0u);
  EXPECT_TRUE(kept.renderer.redrewAll()) << "the fill covers the whole screen";
  EXPECT_EQ(kept.Differing(drawn), 0);
  frame();
  frame();
  EXPECT_TRUE(kept.renderer.lastCost().keptBottomMade);
  EXPECT_EQ(kept.renderer.stats().bottomsKept, 2u);
  frame();
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 2u);
  EXPECT_EQ(kept.Differing(drawn), 0);
  // The backdrop, under the kept fill, changes alone.
  for (TurningOverStill* t : {&kept, &drawn}) t->backdrop.GetComponent<engine::Image>()->color = {0.3f, 0.8f, 0.2f, 1};
  frame();
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 0u);
  EXPECT_EQ(kept.Differing(drawn), 0);
  // The viewport moved (the window resized): nothing kept is used.
  for (int i = 0; i < 3; ++i) frame();
  ASSERT_EQ(kept.renderer.lastCost().keptCommands, 2u);
  for (TurningOverStill* t : {&kept, &drawn}) t->renderer.SetViewport(sdl::ComputeViewport(350, 640));
  frame();
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 0u);
  EXPECT_EQ(kept.Differing(drawn), 0);
}

TEST(Redraw, ABottomIsNotKeptByFramesThatRedrawLittleOfTheScreen) {
  TurningOverStill kept(true);
  kept.square.transform().sizeDelta = {100, 100};
  for (int i = 0; i < 8; ++i) kept.Frame();
  EXPECT_FALSE(kept.renderer.redrewAll());
  EXPECT_EQ(kept.renderer.stats().bottomsKept, 0u);
  EXPECT_EQ(kept.renderer.lastCost().keptCommands, 0u);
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

TEST(Pictures, ARopeIsDrawnFromOneStripPerLookWhateverItsLengthAndTurn) {
  // A rope as a round lays it (22 high, as long as the cats are apart),
  // stretched and turned every frame while a cat is dragged, for seconds.
  WindowPictures w;
  engine::GameObject& rope = w.Picture("Rope", "Sprites/Ropes/rope_plain", {360, 640}, {300, 22});
  w.Frame();
  w.renderer.FinishPictures();
  const auto made = w.renderer.stats().rasterisations;
  auto* image = rope.GetComponent<engine::Image>();
  const auto drag = [&](float from) {
    for (int i = 0; i < 150; ++i) {
      w.now += 1.0 / 60;
      rope.transform().sizeDelta = {from + static_cast<float>(i) * 3, 22};
      rope.transform().localRotation = static_cast<float>(i + 1) * 1.7f;
      w.Frame();
      ASSERT_GT(w.renderer.lastCost().turnedPixels, 0) << i;
    }
    w.renderer.FinishPictures();
  };
  drag(120);
  EXPECT_EQ(w.renderer.stats().rasterisations, made) << "no raster per length or turn";
  // Its look changes (crossing another rope): that look's strip, made once, then kept.
  image->sprite = engine::Resources::Load<engine::Sprite>("Sprites/Ropes/rope_crossing");
  drag(200);
  EXPECT_LE(w.renderer.stats().rasterisations, made + 1);
  const auto looks = w.renderer.stats().rasterisations;
  image->sprite = engine::Resources::Load<engine::Sprite>("Sprites/Ropes/rope_plain");
  drag(100);
  image->sprite = engine::Resources::Load<engine::Sprite>("Sprites/Ropes/rope_crossing");
  drag(150);
  EXPECT_EQ(w.renderer.stats().rasterisations, looks);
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
