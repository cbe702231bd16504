/*
 * Builds small scenes, renders them into an offscreen surface and judges the renderer by the
 * pixels that come out, with its counters consulted in a few places. The fixture owns the surface,
 * a runtime with its scene, and a renderer joined to both; a test adds objects, draws, then reads
 * single points or the bounding box of everything that shows. Positions are given in design units
 * with y upwards and turned into surface pixels only when read. Objects stay in the scene until
 * destroyed, so tests that loop over cases remove each case's objects before the next one. The
 * viewport and font tests stand apart and check sizes, point mapping and font metrics without the
 * fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>

#include "engine/anim/figure.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/res/resources.h"
#include "engine/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

using engine::Color;
using engine::GameObject;
using engine::Image;
using engine::Vec2;

namespace {

// Compares red, green and blue separately and leaves alpha out. The tolerance is per channel, so a
// colour may be off by that much in all three at once.
bool Same(SDL_Color a, SDL_Color b, int tolerance = 8) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// A 360 × 640 surface: the canvas scale is 0.5, so design point (x, y) is
// surface pixel (x / 2, 640 - y / 2).
class Render : public ::testing::Test {
 protected:
  // 360 × 640 is exactly 9:16, so the viewport fills the surface without bars. At and Measure rely
  // on this: they convert points without adding a viewport offset.
  static constexpr int kW = 360, kH = 640;
  static constexpr SDL_Color kBackground{0, 0, 0, 255};

  Render() : target_(kW, kH), runtime_(Options()), renderer_(target_.renderer(), RendererOptions(target_)) {
    renderer_.SetViewport(sdl::ComputeViewport(kW, kH));
  }

  static engine::Runtime::Options Options() {
    engine::Runtime::Options o;
    o.screen = {kW, kH};
    return o;
  }
  // Also used by the run cache test, which builds further renderers on the same target and changes
  // only the cache limits.
  static sdl::SdlRenderer::Options RendererOptions(const sdl::OffscreenTarget& t) {
    sdl::SdlRenderer::Options o;
    o.background = kBackground;
    o.target = t.surface();  // turned pictures drawn by our own rasteriser, as in a software window
    return o;
  }

  engine::Scene& scene() { return runtime_.scene(); }

  // An image of `size` design units centred at design point `at`.
  Image& Box(const char* name, Vec2 at, Vec2 size, Color color, GameObject* parent = nullptr) {
    // With both anchors at the parent's lower-left corner, `at` counts from that corner. It is a
    // design point on the screen only if the parent's own corner lies at the design origin, as it
    // does for the parents passed in here.
    GameObject& o = scene().CreateObject(name, parent);
    o.transform().anchorMin = o.transform().anchorMax = {0, 0};
    o.transform().anchoredPosition = at;
    o.transform().sizeDelta = size;
    auto* img = o.AddComponent<Image>();
    img->color = color;
    return *img;
  }

  void Draw() {
    renderer_.Render(scene());
    // SDL may still hold batched drawing after Render, so the flush has to come before any pixel
    // is read.
    target_.Flush();
  }
  SDL_Color At(Vec2 design) {
    // Design (360, 640) becomes column 180, row 639 - 320 = 319. The -1 puts design y = 0 on the
    // last row instead of one below it. Points must stay under 720 × 1280: y = 1280 would already
    // give row -1.
    return target_.PixelAt(static_cast<int>(design.x / 2), kH - 1 - static_cast<int>(design.y / 2));
  }
  bool Background(Vec2 design) { return Same(At(design), kBackground); }

  // The order matters: members are built from top to bottom, and the renderer takes the target's
  // SDL renderer and surface. Destruction runs the other way, so the renderer goes before the
  // target it draws to.
  sdl::OffscreenTarget target_;
  engine::Runtime runtime_;
  sdl::SdlRenderer renderer_;
};

constexpr SDL_Color kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST_F(Render, FillsShowOnlyTheirPart) {
  // A 200 × 200 image centred at (360, 640); probes 50 units in from each side.
  struct Case {
    const char* name;
    Image::FillMethod method;
    int origin;
    bool clockwise;
    float amount;
    // The image spans x 260..460 and y 540..740. Half from the left fills 260..360, so 300 is red
    // and 420 is not. In the last case (455, 545) and (265, 545) lie 5 units inside two corners,
    // where a fan that stops at a circle would leave background.
    std::vector<Vec2> filled, empty;
  } cases[] = {
      {"horizontal from the left", Image::FillMethod::Horizontal, 0, true, 0.5f, {{300, 640}}, {{420, 640}}},
      {"horizontal from the right", Image::FillMethod::Horizontal, 1, true, 0.5f, {{420, 640}}, {{300, 640}}},
      {"vertical from the bottom", Image::FillMethod::Vertical, 0, true, 0.5f, {{360, 590}}, {{360, 690}}},
      {"vertical from the top", Image::FillMethod::Vertical, 1, true, 0.5f, {{360, 690}}, {{360, 590}}},
      // A quarter from the bottom: clockwise on screen turns towards the left.
      {"radial clockwise", Image::FillMethod::Radial360, 0, true, 0.25f, {{300, 590}}, {{420, 590}, {300, 690}}},
      {"radial counterclockwise", Image::FillMethod::Radial360, 0, false, 0.25f, {{420, 590}}, {{300, 590}, {420, 690}}},
      // Three quarters from the top, clockwise: all but the upper-left corner,
      // whose rim corner the fan must not cut.
      {"radial three quarters", Image::FillMethod::Radial360, 2, true, 0.75f,
       {{420, 690}, {455, 545}, {265, 545}}, {{300, 690}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image& img = Box("Fill", {360, 640}, {200, 200}, {1, 0, 0, 1});
    img.imageType = Image::Type::Filled;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.SetFillAmount(c.amount);
    Draw();
    for (Vec2 p : c.filled) EXPECT_TRUE(Same(At(p), kRed)) << "at " << p.x << "," << p.y;
    for (Vec2 p : c.empty) EXPECT_TRUE(Background(p)) << "at " << p.x << "," << p.y;
    // Without this the next case would be drawn over this one, and red left from here would show
    // through its empty part.
    scene().DestroyImmediate(&img.gameObject());
  }
}

// A 200-unit square has a half diagonal of 141.4, so turned by 45 degrees it covers the points
// whose x and y distances from the centre add up to at most that. (450, 730) gives 90 + 90 = 180
// and is outside; (360, 765) gives 125 and is inside, though the upright edge is at 740.
TEST_F(Render, RotationTurnsTheQuadAboutItsPivot) {
  Image& img = Box("Diamond", {360, 640}, {200, 200}, {1, 0, 0, 1});
  img.transform().localRotation = 45;
  Draw();
  EXPECT_TRUE(Background({450, 730}));   // near a corner of the unrotated square
  EXPECT_TRUE(Same(At({360, 765}), kRed));  // on the rotated diagonal, past the unrotated edge
  EXPECT_TRUE(Same(At({235, 640}), kRed));
}

TEST_F(Render, APictureBlendedByOurOwnLoopsKeepsItsShapeTintAndOpacityWithinItsClip) {
  // A white square picture, 200 × 200 design units (100 × 100 pixels),
  // turned (our rasteriser) or upright and faded (our copy loop).
  namespace fs = std::filesystem;
  // The process id keeps test processes running at the same time out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("kp-turned-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string file = (dir / "square.svg").string();
  std::ofstream(file) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
                      << R"(<rect width="100" height="100" fill="#FFFFFF"/></svg>)";
  auto square = std::make_shared<engine::Sprite>("Test/square", file, Vec2{100, 100}, true);
  struct Case {
    const char* name;
    float degrees;
    Color color;
    bool clipLeftHalf;
    // The colour after blending over the black background: half-opaque blue gives 255 × 0.5, about
    // 128.
    SDL_Color centre;
  } cases[] = {
      {"45 degrees", 45, {1, 0, 0, 1}, false, kRed},
      {"30 degrees, half transparent", 30, {0, 0, 1, 0.5f}, false, {0, 0, 128, 255}},
      {"10 degrees, clipped to the left half", 10, {1, 0, 0, 1}, true, kRed},
      {"upright, half transparent", 0, {1, 1, 1, 0.5f}, false, {128, 128, 128, 255}},
      {"upright, tinted, clipped to the left half", 0, {1, 0, 0, 1}, true, kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& clip = scene().CreateObject("Clip");
    clip.transform().anchorMin = clip.transform().anchorMax = {0, 0};
    // Centred at 200 and 400 wide, the clip covers x 0..400; otherwise it covers the whole 720 ×
    // 1280 canvas. Either way its lower-left corner is the design origin, so the picture inside
    // lands at (360, 640) in every case.
    clip.transform().anchoredPosition = c.clipLeftHalf ? Vec2{200, 640} : Vec2{360, 640};
    clip.transform().sizeDelta = c.clipLeftHalf ? Vec2{400, 1280} : Vec2{720, 1280};
    clip.AddComponent<engine::RectMask2D>();
    Image& img = Box("Turned", {360, 640}, {200, 200}, c.color, &clip);
    img.sprite = square;
    img.transform().localRotation = c.degrees;
    Draw();
    // Makes sure the intended path did the drawing: the turned cases must count turned pixels and
    // the upright ones copied pixels. The colour checks alone could pass whichever path was taken.
    EXPECT_GT(c.degrees != 0 ? renderer_.lastCost().turnedPixels : renderer_.lastCost().copiedPixels, 0);
    EXPECT_TRUE(Same(At({350, 640}), c.centre, 2));
    // Out to within a pixel of its corners, and not beyond them.
    const float r = 141.4f, a = c.degrees * 3.14159265f / 180;
    // 0.785398 is 45 degrees, the direction of the upper-right corner before the turn. At 45
    // degrees the corner probe is (360, 777.4) and the one past it (360, 785.4), 2 pixels either
    // side of the tip. The 30-degree case also fixes the direction: a positive angle turns
    // counterclockwise, and a clockwise turn would leave its corner probe on background.
    const Vec2 corner{360 + (r - 4) * std::cos(a + 0.785398f), 640 + (r - 4) * std::sin(a + 0.785398f)};
    const Vec2 past{360 + (r + 4) * std::cos(a + 0.785398f), 640 + (r + 4) * std::sin(a + 0.785398f)};
    EXPECT_TRUE(Background(past)) << past.x << "," << past.y;
    if (c.clipLeftHalf) {
      // (420, 640) lies well inside the square at both clipped angles, so only the clip can keep
      // it black. The corner probe is left out here because it falls right of x = 400 too.
      EXPECT_TRUE(Background({420, 640}));  // the clip: nothing right of x = 400
    } else {
      EXPECT_TRUE(Same(At(corner), c.centre, 2)) << corner.x << "," << corner.y;
    }
    // Whole: it covers the square's area, to within its rim of blended pixels.
    if (!c.clipLeftHalf) {
      // Turning keeps the area, so each unclipped case should cover about 100 × 100 = 10000
      // pixels. The allowance of 450 is a little more than one pixel along the 400-pixel outline,
      // where blended pixels may count either way. Gaps between rows would show up here even if
      // every probe hit colour.
      long covered = 0;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) covered += Same(target_.PixelAt(x, y), kBackground, 2) ? 0 : 1;
      EXPECT_NEAR(covered, 10000, 450);
    }
    // The picture is a child of the clip and goes with it.
    scene().DestroyImmediate(&clip);
  }
  std::error_code ec;
  // The error code overload keeps a failed cleanup from throwing and failing the test.
  fs::remove_all(dir, ec);
}

TEST_F(Render, GroupOpacityScalesTheColour) {
  struct Case {
    float alpha;
    int expectedRed;
  } cases[] = {{0, 0}, {0.5f, 128}, {1, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    GameObject& group = scene().CreateObject("Group");
    // Anchors 0 to 1 with no size delta stretch the group over the whole canvas, so the child's
    // position, counted from the group's corner, is still a design point.
    group.transform().anchorMin = {0, 0};
    group.transform().anchorMax = {1, 1};
    group.transform().sizeDelta = {0, 0};
    group.AddComponent<engine::CanvasGroup>()->alpha = c.alpha;
    Box("Child", {360, 640}, {200, 200}, {1, 0, 0, 1}, &group);
    Draw();
    EXPECT_NEAR(At({360, 640}).r, c.expectedRed, 3);
    scene().DestroyImmediate(&group);
  }
}

TEST_F(Render, SortingOverrideDrawsAboveALaterSibling) {
  // Early covers x 260..460 and Late 300..500. The probe at 380 is in both and tells which is on
  // top; the one at 480 is in Late alone and shows that it is still drawn.
  Image& early = Box("Early", {360, 640}, {200, 200}, {1, 0, 0, 1});
  Box("Late", {400, 640}, {200, 200}, {0, 0, 1, 1});
  Draw();
  EXPECT_TRUE(Same(At({380, 640}), kBlue));  // tree order: the later sibling on top
  // No sorting order is set: the override alone has to lift the image above siblings that come
  // later in the tree.
  early.gameObject().AddComponent<engine::Canvas>()->overrideSorting = true;
  Draw();
  EXPECT_TRUE(Same(At({380, 640}), kRed));
  EXPECT_TRUE(Same(At({480, 640}), kBlue));
}

// The outer mask covers x 260..460, y 540..740 and the inner one x 360..560, y 440..840, so only
// 360..460 by 540..740 may show. The content spans x 160..760, y 340..940 and lies under every
// probe, so a black probe is the work of a mask.
TEST_F(Render, MasksClipTheirSubtreeToTheirIntersection) {
  GameObject& outer = Box("Outer", {360, 640}, {200, 200}, {0, 0, 0, 0}).gameObject();
  outer.AddComponent<engine::RectMask2D>();
  GameObject& inner = scene().CreateObject("Inner", &outer);
  inner.transform().anchoredPosition = {100, 0};  // right half of the outer mask and beyond
  inner.transform().sizeDelta = {200, 400};
  inner.AddComponent<engine::RectMask2D>();
  GameObject& content = scene().CreateObject("Content", &inner);
  content.transform().sizeDelta = {600, 600};
  content.AddComponent<Image>()->color = {1, 0, 0, 1};
  Draw();
  EXPECT_TRUE(Same(At({420, 640}), kRed));  // inside both masks
  EXPECT_TRUE(Background({300, 640}));      // inside the outer only
  EXPECT_TRUE(Background({500, 640}));      // inside the inner only
  EXPECT_TRUE(Background({420, 800}));      // inside the inner, above the outer
}

TEST_F(Render, ImageWithoutSpriteIsItsColourAndAMissingSpriteIsNothing) {
  Box("Plain", {200, 640}, {100, 100}, {0, 0, 1, 1});
  // A sprite that cannot be loaded must not fall back to the plain colour, or a missing picture
  // would show as a blue square.
  Box("Missing", {500, 640}, {100, 100}, {0, 0, 1, 1}).sprite =
      std::make_shared<engine::Sprite>("Nowhere/none", "/nonexistent/none.svg", Vec2{100, 100}, true);
  Draw();
  Draw();  // a second frame: the failure is remembered, not retried
  EXPECT_TRUE(Same(At({200, 640}), kBlue));
  EXPECT_TRUE(Background({500, 640}));
}

TEST_F(Render, FigureDrawsItsBitmapSpriteInItsCurrentPose) {
  // A red 32 × 32 PNG as the figure's sprite, in a scratch assets folder.
  namespace fs = std::filesystem;
  const fs::path assets = fs::temp_directory_path() / ("kp-figure-" + std::to_string(::getpid()));
  fs::create_directories(assets / "Resources/Test");
  SDL_Surface* red = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(red, nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
  ASSERT_EQ(IMG_SavePNG(red, (assets / "Resources/Test/red.png").c_str()), 0);
  SDL_FreeSurface(red);
  // The assets root is shared by the whole process, so the old value is kept to be put back at the
  // end.
  const std::string assetsBefore = engine::AssetsRoot();
  engine::SetAssetsRoot(assets.string());
  auto data = engine::FigureData::Parse(
      R"({"sprite": "Test/red", "animations": {"Hop": {"duration": 1, "motion": "jump", "amplitude": 2}}})", "hop.json");

  GameObject& o = scene().CreateObject("Figure");
  o.transform().anchorMin = o.transform().anchorMax = {0, 0};
  o.transform().anchoredPosition = {360, 640};
  o.transform().sizeDelta = {100, 100};
  auto* figure = o.AddComponent<engine::SkeletonAnimation>();
  figure->SetFigure(data);
  Draw();
  EXPECT_TRUE(Same(At({360, 600}), kRed));  // at rest: its own rectangle
  figure->SetAnimation(0, "Hop", true);
  // Half of the one-second cycle.
  figure->AnimationUpdate(0.5f);
  const engine::FigurePose pose = figure->pose();
  ASSERT_GT(pose.offset.y, 0.3f) << "the jump should be well up at mid-cycle";
  Draw();
  // The pose's offset is in units of the figure's height, 100 here. With an offset of 0.5 the
  // figure covers y 640..740: the probe at 730 is red, above the resting top of 690, and the one
  // at 630 is black, inside the resting rectangle. A figure still drawn at rest would fail both.
  const float lifted = 640 + pose.offset.y * 100;
  EXPECT_TRUE(Same(At({360, lifted + 40}), kRed));
  EXPECT_TRUE(Background({360, lifted - 60}));
  // The shipped assets again for the tests after this one in the process.
  engine::SetAssetsRoot(assetsBefore);
  // Resources loaded from the scratch folder must not be served to later tests under the same
  // names.
  engine::Resources::ClearCache();
  std::error_code ec;
  fs::remove_all(assets, ec);
}

// The ink of a text: the bounding box of every non-background pixel, in design units.
struct Ink {
  bool any = false;
  // The extremes start inside out so that the first pixel found sets all four. While `any` is
  // false they mean nothing, so check it before using them.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// Adds text to the fixture. Measure takes in the whole surface, so a test keeps one label in the
// scene at a time.
class TextRender : public Render {
 protected:
  engine::Text& Label(const std::string& s, engine::TextAnchor a, Vec2 at, Vec2 size) {
    GameObject& o = scene().CreateObject("Label");
    o.transform().anchorMin = o.transform().anchorMax = {0, 0};
    o.transform().anchoredPosition = at;
    o.transform().sizeDelta = size;
    auto* t = o.AddComponent<engine::Text>();
    t->text = s;
    t->alignment = a;
    t->fontSize = 48;
    return *t;
  }
  Ink Measure() {
    Ink ink;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // The wide tolerance skips the faintest antialiased pixels, which would otherwise push the
        // box outwards.
        if (Same(target_.PixelAt(x, y), kBackground, 40)) continue;
        // The reverse of At: column 180, row 319 gives (360, 640). One pixel is two design units,
        // so no edge is known more finely than that.
        const float dx = static_cast<float>(x) * 2, dy = static_cast<float>(kH - 1 - y) * 2;
        ink.any = true;
        ink.x0 = std::min(ink.x0, dx);
        ink.x1 = std::max(ink.x1, dx);
        ink.y0 = std::min(ink.y0, dy);
        ink.y1 = std::max(ink.y1, dy);
      }
    return ink;
  }
};

TEST_F(TextRender, AlignmentPlacesTheInkInsideItsRectangle) {
  // Rectangle 400 × 300 centred at (360, 640): x 160..560, y 490..790.
  for (int a = 0; a < 9; ++a) {
    SCOPED_TRACE(a);
    engine::Text& t = Label("Ёжик", static_cast<engine::TextAnchor>(a), {360, 640}, {400, 300});
    Draw();
    const Ink ink = Measure();
    ASSERT_TRUE(ink.any);
    // The bounds are the rectangle's sides with one pixel, 2 units, to spare.
    EXPECT_GE(ink.x0, 158);
    EXPECT_LE(ink.x1, 562);
    EXPECT_GE(ink.y0, 488);
    EXPECT_LE(ink.y1, 792);
    const float cx = (ink.x0 + ink.x1) / 2, cy = (ink.y0 + ink.y1) / 2;
    // The anchors run row by row from the upper left. Number 5 gives column 2, row 1: the right
    // edge of the ink is compared with 550 and its vertical centre with 640.
    const int col = a % 3, row = a / 3;
    const float expectX[] = {170, 360, 550}, expectY[] = {760, 640, 520};
    // The ink's edge on the aligned side (its centre when centred) sits near that side.
    const float x = col == 0 ? ink.x0 : col == 1 ? cx : ink.x1;
    const float y = row == 0 ? ink.y1 : row == 1 ? cy : ink.y0;
    EXPECT_NEAR(x, expectX[col], 20);
    // Looser than across, because a line of text is taller than its ink and leaves space above and
    // below the letters.
    EXPECT_NEAR(y, expectY[row], 32);
    scene().DestroyImmediate(&t.gameObject());
  }
}

TEST_F(TextRender, LongTextWrapsToTheRectangleWidth) {
  Label("Распутай котят, пока не кончилось время", engine::TextAnchor::UpperLeft, {360, 640}, {300, 600});
  Draw();
  const Ink ink = Measure();
  ASSERT_TRUE(ink.any);
  // The rectangle is 300 wide around 360, so x runs 210..510; again one pixel is spared on each
  // side.
  EXPECT_GE(ink.x0, 208);
  EXPECT_LE(ink.x1, 512);
  EXPECT_GT(ink.y1 - ink.y0, 3 * 48);  // several lines of a 48-unit font
}

TEST_F(TextRender, SizeMarkupAndLineBreaksChangeTheLayout) {
  engine::Text& t = Label("Кот", engine::TextAnchor::LowerLeft, {360, 640}, {600, 600});
  Draw();
  const Ink plain = Measure();
  // The text is changed in place on the same component, so the next draw must lay it out afresh
  // rather than reuse the earlier layout.
  t.text = "<size=96>Кот</size>";
  Draw();
  const Ink big = Measure();
  t.text = "Кот\nКот";
  Draw();
  const Ink twoLines = Measure();
  ASSERT_TRUE(plain.any && big.any && twoLines.any);
  // Size 96 against the label's 48 should double the width; the margin takes up rounding to whole
  // pixels and glyph hinting.
  EXPECT_NEAR((big.x1 - big.x0) / (plain.x1 - plain.x0), 2.0, 0.25);
  EXPECT_NEAR(twoLines.x1 - twoLines.x0, plain.x1 - plain.x0, 4);
  // More than twice, because the gap between the two lines adds to the two heights of ink.
  EXPECT_GT(twoLines.y1 - twoLines.y0, 2 * (plain.y1 - plain.y0));
}

TEST_F(TextRender, OutlineDrawsAroundTheTextInItsColour) {
  engine::Text& t = Label("Кот", engine::TextAnchor::MiddleCenter, {360, 640}, {600, 300});
  t.color = {0, 0, 1, 1};
  Draw();
  const Ink plain = Measure();
  auto* outline = t.gameObject().AddComponent<engine::Outline>();
  outline->effectColor = {1, 0, 0, 1};
  outline->effectDistance = {8, -8};
  Draw();
  const Ink outlined = Measure();
  // The outline reaches 8 units, or 4 pixels, beyond the letters on both sides, although the
  // effect distance names a single direction.
  EXPECT_NEAR(outlined.x0, plain.x0 - 8, 3);
  EXPECT_NEAR(outlined.x1, plain.x1 + 8, 3);
  // Two neighbouring columns are tried, as the outermost may be only a faint edge. Halfway up, the
  // left rim runs along the upright stem of the first letter.
  EXPECT_TRUE(Same(At({outlined.x0 + 1, (plain.y0 + plain.y1) / 2}), kRed, 60) ||
              Same(At({outlined.x0 + 3, (plain.y0 + plain.y1) / 2}), kRed, 60));
}

// Run textures are kept within a count and a byte budget, least recently used
// dropped first; a dropped run is made again when drawn and still shows.
TEST_F(TextRender, TheRunCacheKeepsTheRecentRunsWithinItsBounds) {
  struct Case {
    std::size_t entries, bytes;
    std::vector<std::size_t> renders;  // textures made so far after each draw
  };
  const std::vector<const char*> texts = {"Кот", "Ёж", "Кот", "Пёс", "Кот", "Ёж"};
  // With two entries the third draw finds its run. The fourth drops "Ёж", used longest ago, so the
  // fifth still finds "Кот" and only the sixth makes a texture again. Dropping by age of creation
  // would have lost "Кот" at the fourth draw. In the second case the count is no limit, but one
  // byte is, so every change of text makes a texture.
  for (const Case& c : {Case{2, std::size_t{64} << 20, {1, 2, 2, 3, 3, 4}}, Case{512, 1, {1, 2, 3, 4, 5, 6}}}) {
    SCOPED_TRACE(c.entries);
    sdl::SdlRenderer::Options o = RendererOptions(target_);
    o.textCacheEntries = c.entries;
    o.textCacheBytes = c.bytes;  // 1: any run fills it, so only the newest stays
    // A renderer of its own gives each case an empty cache and a count that starts at zero.
    sdl::SdlRenderer renderer(target_.renderer(), o);
    renderer.SetViewport(sdl::ComputeViewport(kW, kH));
    engine::Text& t = Label(texts[0], engine::TextAnchor::MiddleCenter, {360, 640}, {600, 300});
    for (std::size_t i = 0; i < texts.size(); ++i) {
      t.text = texts[i];
      renderer.Render(scene());
      target_.Flush();
      EXPECT_EQ(renderer.stats().textRenders, c.renders[i]) << texts[i];
      // Even a run larger than the whole byte budget has to stay long enough to be drawn.
      EXPECT_TRUE(Measure().any) << texts[i];
    }
    scene().DestroyImmediate(&t.gameObject());
  }
}

TEST(Viewport, IsTheLargestCentredNineBySixteen) {
  struct Case {
    int w, h;
    // Sizes are rounded down: a height of 1000 allows 1000 × 9 / 16 = 562.5, so 562, and the left
    // bar is (1000 - 562) / 2 = 219. For 1920 × 1080 the width is 607 and x is 656. A target
    // without width gives an empty viewport.
    sdl::Viewport expected;
  } cases[] = {
      {720, 1280, {0, 0, 720, 1280}},
      {1000, 1000, {219, 0, 562, 1000}},  // bars left and right
      {900, 2000, {0, 200, 900, 1600}},   // taller: bars above and below, full width
      {1920, 1080, {656, 0, 607, 1080}},
      {0, 100, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(sdl::ComputeViewport(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(Viewport, SquareTargetShowsBarsBesideTheGame) {
  sdl::OffscreenTarget target(400, 400);
  sdl::SdlRenderer::Options o;
  o.bars = {0, 0, 0, 255};
  // Green differs from both the bars and the image, so background showing in either place would
  // fail a probe.
  o.background = {0, 200, 0, 255};
  sdl::SdlRenderer renderer(target.renderer(), o);
  const sdl::Viewport vp = sdl::ComputeViewport(400, 400);
  renderer.SetViewport(vp);
  engine::Runtime::Options ro;
  // The runtime is given the viewport's size, not the target's, so the stretched image ends where
  // the bars begin.
  ro.screen = {static_cast<float>(vp.w), static_cast<float>(vp.h)};
  engine::Runtime runtime(ro);
  GameObject& full = runtime.scene().CreateObject("Full");
  full.transform().anchorMin = {0, 0};
  full.transform().anchorMax = {1, 1};
  full.transform().sizeDelta = {0, 0};
  full.AddComponent<Image>()->color = {1, 0, 0, 1};
  renderer.Render(runtime.scene());
  target.Flush();
  // The viewport is 225 wide at x 87, covering columns 87..311. The probes at 85 and 313 fall on
  // the bars, those at 88 and 310 just inside the image.
  EXPECT_TRUE(Same(target.PixelAt(vp.x - 2, 200), {0, 0, 0, 255}));
  EXPECT_TRUE(Same(target.PixelAt(vp.x + vp.w + 1, 200), {0, 0, 0, 255}));
  EXPECT_TRUE(Same(target.PixelAt(vp.x + 1, 1), kRed));
  EXPECT_TRUE(Same(target.PixelAt(vp.x + vp.w - 2, 398), kRed));
}

TEST(Viewport, WindowPointsMapIntoTheViewportYUp) {
  // A 500 × 500 window drawn at 2× (high DPI): the viewport is 562 × 1000 at x 219.
  const auto m = sdl::ScreenMapping::For(500, 500, 1000, 1000);
  EXPECT_EQ(m.screenSize().x, 562);
  // Window point 250 is drawn pixel 500; less the viewport's 219 that is x = 281. For y, 1000 -
  // 500 = 500.
  const Vec2 centre = m.FromWindow(250, 250);
  EXPECT_FLOAT_EQ(centre.x, 281);
  EXPECT_FLOAT_EQ(centre.y, 500);
  // Normalized points are fractions of the whole window, bars included, so the viewport's left
  // edge is 219 / 1000 and not 0.
  const Vec2 topLeft = m.FromNormalized(219.0f / 1000, 0);
  EXPECT_FLOAT_EQ(topLeft.x, 0);
  EXPECT_FLOAT_EQ(topLeft.y, 1000);
}

}  // namespace

namespace {

TEST(Fonts, OneFontPerWeightServesEverySizeWithTheMetricsOfThatSize) {
  // The metrics and widths of a font set to a size are those of the font
  // opened at that size, whatever sizes it was set to before.
  sdl::FontSet shared;
  sdl::TtfFontMetrics metrics(shared);
  const std::string text = "Уровень 12: the quick brown fox";
  // 12 comes up again after other sizes, and 96 is followed by 1, so anything left over from an
  // earlier size would show as a difference from the freshly opened font.
  for (const bool bold : {false, true})
    for (const int size : {12, 40, 13, 12, 96, 1}) {
      TTF_Font* alone = TTF_OpenFont(bold ? sdl::kBoldFont : sdl::kRegularFont, size);
      ASSERT_TRUE(alone);
      int w = 0, h = 0;
      TTF_SizeUTF8(alone, text.c_str(), &w, &h);
      const engine::FontMetrics::Face face = metrics.Metrics(size, bold);
      EXPECT_EQ(face.ascent, TTF_FontAscent(alone)) << size;
      EXPECT_EQ(face.lineSkip, TTF_FontLineSkip(alone)) << size;
      EXPECT_EQ(metrics.Width(text, size, bold), w) << size << (bold ? " bold" : "");
      TTF_CloseFont(alone);
    }
  // Twelve size and weight pairs were asked for, yet only the regular and the bold font are open:
  // sizes are set on a font, not opened anew.
  EXPECT_EQ(shared.open(), 2u);
}

}  // namespace
