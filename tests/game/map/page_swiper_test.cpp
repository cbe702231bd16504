// The city pager on a small fixture: a strip of screen-wide pages on a
// 1080-pixel-wide screen, dragged with the pointer.
#include <gtest/gtest.h>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/ui/image.h"
#include "game/map/PageSwiper.h"

namespace {

using engine::Vec2;

constexpr float W = 1080;

struct Strip {
  engine::HeadlessRunner runner{[] {
    engine::Runtime::Options o;
    o.screen = {W, 1920};
    return o;
  }()};
  PageSwiper* pager = nullptr;

  explicit Strip(int pages, int startPage = 1) {
    engine::GameObject& strip = runner.scene().CreateObject("Strip");
    auto& rt = strip.transform();
    rt.anchorMin = rt.anchorMax = {0, 0.5f};
    rt.pivot = {0, 0.5f};
    rt.sizeDelta = {720.0f * static_cast<float>(pages), 600};
    strip.AddComponent<engine::Image>();
    for (int i = 0; i < pages; ++i) runner.scene().CreateObject("Page" + std::to_string(i + 1), &strip);
    pager = strip.AddComponent<PageSwiper>();
    pager->autoCalculateTotalPages = true;
    runner.Step();  // Start: the resting place and the page count
    if (startPage > 1) pager->OpenPage(startPage);
  }
  float x() const { return pager->transform().position().x; }
  // A drag of `dx` pixels (positive: the finger moves left) from the middle of the screen.
  void Swipe(float dx) {
    runner.Drag({W / 2 + dx / 2, 960}, {W / 2 - dx / 2, 960}, 8);
    runner.Advance(1);
  }
};

TEST(PageSwiper, TheShareOfTheScreenADragMustCoverToTurnThePage) {
  struct Case {
    int startPage;
    float dx;
    int page;
  };
  const Case cases[] = {
      {2, 200, 2},   {2, 215, 2}, {2, 216, 3},   {2, 400, 3},  // a fifth of 1080 is 216
      {2, -215, 2}, {2, -216, 1},                            // and back
      {1, -900, 1},                                          // page 1 springs back from a long rightward drag
      {3, 900, 3},                                           // the last page does not turn on
  };
  for (const Case& c : cases) {
    Strip s(3, c.startPage);
    s.Swipe(c.dx);
    EXPECT_EQ(s.pager->currentPage, c.page) << "from page " << c.startPage << ", drag " << c.dx;
    EXPECT_FLOAT_EQ(s.x(), -W * static_cast<float>(c.page - 1)) << "from page " << c.startPage << ", drag " << c.dx;
    EXPECT_EQ(s.pager->panelLocation.x, s.x());
  }
}

TEST(PageSwiper, FivePagesCountedFromTheStripTakeFourSwipesAndNoMore) {
  Strip s(5);
  EXPECT_EQ(s.pager->totalPages, 5);
  int turned = 0;
  s.pager->onPageChanged.AddListener([&](int dir) { turned += dir; });
  for (int i = 0; i < 5; ++i) s.Swipe(500);
  EXPECT_EQ(s.pager->currentPage, 5);
  EXPECT_EQ(turned, 4);
  EXPECT_FLOAT_EQ(s.x(), -4 * W);
}

TEST(PageSwiper, AtTheLastPageALeftwardDragPushesTheStripAndItGlidesBack) {
  Strip s(3, 3);
  const float rest = s.x();
  s.runner.PointerDown({900, 960});
  for (float x = 880; x >= 500; x -= 40) {
    s.runner.PointerMove({x, 960});
    s.runner.Step();
  }
  s.runner.Advance(0.5);  // held still: the last push has ended
  EXPECT_FLOAT_EQ(s.x(), rest - 50) << "pushed by the lock limit, not following the finger";
  s.runner.PointerUp({500, 960});
  s.runner.Advance(1);
  EXPECT_FLOAT_EQ(s.x(), rest);
  EXPECT_EQ(s.pager->currentPage, 3);
}

TEST(PageSwiper, OpenPageAfterResetCountsFromTheOrigin) {
  Strip s(4, 2);
  s.pager->ResetPages();
  EXPECT_EQ(s.pager->currentPage, 1);
  EXPECT_FLOAT_EQ(s.x(), 0);
  s.pager->OpenPage(3);
  EXPECT_EQ(s.pager->currentPage, 3);
  EXPECT_FLOAT_EQ(s.x(), -2 * W);
  EXPECT_FLOAT_EQ(s.pager->panelLocation.x, -2 * W);
}

TEST(PageSwiper, ASnapFollowsTheSmoothStepAndEndsExactlyOnThePage) {
  Strip s(3);
  s.runner.Drag({800, 960}, {400, 960}, 4);  // released 400 px left: the page turns
  const float from = s.x();
  ASSERT_EQ(s.pager->currentPage, 2);
  std::vector<float> xs;
  for (int i = 0; i < 40; ++i) {
    s.runner.Step();
    xs.push_back(s.x());
  }
  for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_LE(xs[i], xs[i - 1]) << "no overshoot, no way back";
  EXPECT_LT(xs.front(), from);
  EXPECT_EQ(xs.back(), -W);
}

TEST(PageSwiper, ASecondSwipeDuringASlideFollowsTheFinger) {
  Strip s(3);
  s.runner.Drag({800, 960}, {400, 960}, 4);  // turns to page 2: a slide of half a second begins
  ASSERT_EQ(s.pager->currentPage, 2);
  s.runner.Step();
  s.runner.Step();
  ASSERT_GT(s.x(), -W) << "still sliding";
  s.runner.PointerDown({800, 960});
  s.runner.Step();
  for (float x = 760; x >= 640; x -= 40) {
    s.runner.PointerMove({x, 960});
    s.runner.Step();
    EXPECT_FLOAT_EQ(s.x(), -W - (800 - x)) << "the finger at " << x << " holds the strip";
  }
  s.runner.PointerUp({640, 960});  // 160 px: too short to turn, back to page 2
  s.runner.Advance(1);
  EXPECT_EQ(s.pager->currentPage, 2);
  EXPECT_FLOAT_EQ(s.x(), -W);
}

}  // namespace
