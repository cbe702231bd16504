#include "engine/ui/scroll_rect.h"

#include <gtest/gtest.h>

#include "engine/runner.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout.h"

using engine::GameObject;
using engine::HeadlessRunner;
using engine::ScrollRect;
using engine::Vec2;

namespace {

// A sideways list on a 1440-pixel-wide screen, so one design unit is two
// pixels: a 720×300 view at design (0, 400) showing the left end of a
// 2000-wide content (pivot and anchors at the view's upper-left corner), which
// can scroll left by 1280 units. A button sits on the content at design
// (150, 550), screen (300, 1100).
struct ListFixture {
  HeadlessRunner r{[] {
    engine::Runtime::Options o;
    o.screen = {1440, 2560};
    return o;
  }()};
  GameObject& view = r.scene().CreateObject("View");
  GameObject& content = r.scene().CreateObject("Content", &view);
  GameObject& card = r.scene().CreateObject("Card", &content);
  ScrollRect* scroll = nullptr;
  int clicks = 0;
  std::vector<Vec2> changes;

  ListFixture() {
    auto& vt = view.transform();
    vt.anchorMin = vt.anchorMax = vt.pivot = {0, 0};
    vt.anchoredPosition = {0, 400};
    vt.sizeDelta = {720, 300};
    view.AddComponent<engine::Image>();
    scroll = view.AddComponent<ScrollRect>();
    scroll->content = &content;
    scroll->vertical = false;
    auto& ct = content.transform();
    ct.anchorMin = ct.anchorMax = ct.pivot = {0, 1};
    ct.sizeDelta = {2000, 300};
    auto& kt = card.transform();
    kt.anchorMin = kt.anchorMax = {0, 0};
    kt.anchoredPosition = {150, 150};
    kt.sizeDelta = {200, 200};
    card.AddComponent<engine::Image>();
    card.AddComponent<engine::Button>()->onClick.AddListener([this] { ++clicks; });
    scroll->onValueChanged.AddListener([this](Vec2 p) { changes.push_back(p); });
    r.Step();
  }
  float x() const { return content.transform().anchoredPosition.x; }
};

constexpr Vec2 kOnCard{300, 1100};

TEST(ScrollRect, DragMovesTheContentByThePointerDeltaInDesignUnits) {
  ListFixture f;
  f.r.PointerDown(kOnCard);
  f.r.Step();
  // 200 pixels left and 60 up: 100 units left; the vertical part is ignored.
  f.r.PointerMove(kOnCard + Vec2{-200, 60});
  f.r.Step();
  EXPECT_FLOAT_EQ(f.x(), -100);
  EXPECT_FLOAT_EQ(f.content.transform().anchoredPosition.y, 0);
  f.r.PointerMove(kOnCard + Vec2{-300, 0});
  f.r.Step();
  EXPECT_FLOAT_EQ(f.x(), -150);
  EXPECT_TRUE(f.scroll->dragging());
}

TEST(ScrollRect, KeepsGlidingAfterReleaseUntilItStopsAndAPressStopsIt) {
  ListFixture f;
  f.r.Drag(kOnCard, kOnCard + Vec2{-400, 0}, 8);  // 200 units in 8 frames
  const float released = f.x();
  EXPECT_LT(released, -200) << "the release frame already glides";
  EXPECT_LT(f.scroll->velocity().x, 0);
  f.r.Step();
  EXPECT_LT(f.x(), released);
  ASSERT_TRUE(f.r.RunUntil([&] { return f.scroll->velocity().x == 0; }, 10));
  const float rest = f.x();
  EXPECT_GT(rest, -1280) << "this fling is too slow to reach the end";
  f.r.Advance(0.5);
  EXPECT_FLOAT_EQ(f.x(), rest);

  // A new fling, then a press: the content stops under the finger at once.
  f.r.Drag(kOnCard, kOnCard + Vec2{400, 0}, 8);
  f.r.PointerDown(kOnCard);
  f.r.Step();
  const float held = f.x();
  f.r.Advance(0.3);
  EXPECT_FLOAT_EQ(f.x(), held);
  EXPECT_EQ(f.scroll->velocity(), (Vec2{0, 0}));
}

TEST(ScrollRect, ClampsAtBothEndsAndAGlideStopsThere) {
  struct Case {
    float pixels;  // a fast drag this far to the right (+) or left (-)
    float end;
    float normalized;
  };
  for (Case c : {Case{+600, 0, 0}, Case{-3000, -1280, 1}}) {
    ListFixture f;
    f.r.Drag(kOnCard, kOnCard + Vec2{c.pixels, 0}, 3);
    EXPECT_NEAR(f.x(), c.end, 0.01) << c.pixels;
    f.r.Advance(0.5);
    EXPECT_NEAR(f.x(), c.end, 0.01) << c.pixels;
    EXPECT_EQ(f.scroll->velocity().x, 0) << c.pixels;
    EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), c.normalized, 1e-4) << c.pixels;
  }
}

TEST(ScrollRect, NormalizedPositionRoundTripsAndEveryChangeIsReported) {
  ListFixture f;
  EXPECT_TRUE(f.changes.empty()) << "nothing moved yet";
  f.scroll->SetHorizontalNormalizedPosition(0.25f);
  EXPECT_NEAR(f.x(), -320, 0.01);
  EXPECT_NEAR(f.scroll->horizontalNormalizedPosition(), 0.25f, 1e-5);
  ASSERT_EQ(f.changes.size(), 1u) << "reported at once";
  EXPECT_NEAR(f.changes[0].x, 0.25f, 1e-5);
  f.r.Step();
  EXPECT_EQ(f.changes.size(), 1u) << "a frame without movement reports nothing";

  f.scroll->SetNormalizedPosition({1.5f, 0.7f});
  EXPECT_NEAR(f.x(), -1280, 0.01) << "clamped to the end";
  EXPECT_FLOAT_EQ(f.scroll->normalizedPosition().y, 0) << "content no taller than the view";

  // Code that moves the content itself (a scripted scroll) is noticed in the frame.
  f.content.transform().anchoredPosition.x = -640;
  f.r.Step();
  ASSERT_EQ(f.changes.size(), 3u);
  EXPECT_NEAR(f.changes.back().x, 0.5f, 1e-5);
}

TEST(ScrollRect, AButtonOnTheContentClicksOnATapButNotAfterADrag) {
  ListFixture f;
  f.r.Tap(kOnCard);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_FLOAT_EQ(f.x(), 0);
  f.r.Drag(kOnCard, kOnCard + Vec2{-100, 0}, 4);
  EXPECT_EQ(f.clicks, 1);
  EXPECT_LT(f.x(), -49) << "the drag started on the button scrolled the list";
}

TEST(ScrollRect, WheelDownScrollsASidewaysListRightUpToItsEnd) {
  ListFixture f;
  f.scroll->scrollSensitivity = 500;
  f.r.runtime().input().QueueScroll(kOnCard, {0, -1});
  f.r.Step();
  EXPECT_NEAR(f.x(), -500, 0.01);
  for (int i = 0; i < 3; ++i) f.r.runtime().input().QueueScroll(kOnCard, {0, -1});
  f.r.Step();
  EXPECT_NEAR(f.x(), -1280, 0.01);
  f.r.runtime().input().QueueScroll(kOnCard, {0, 1});
  f.r.Step();
  EXPECT_NEAR(f.x(), -780, 0.01);
}

TEST(ScrollRect, ElasticContentPulledPastAnEdgeSpringsBack) {
  ListFixture f;
  f.scroll->movementType = ScrollRect::MovementType::Elastic;
  f.r.PointerDown(kOnCard);
  f.r.Step();
  f.r.PointerMove(kOnCard + Vec2{400, 0});  // 200 units past the left edge
  f.r.Step();
  EXPECT_GT(f.x(), 0);
  EXPECT_LT(f.x(), 200) << "the pull meets resistance";
  f.r.PointerUp(kOnCard + Vec2{400, 0});
  f.r.Advance(1);
  EXPECT_NEAR(f.x(), 0, 1e-3);
  EXPECT_EQ(f.scroll->velocity().x, 0) << "settled";
}

// A list filled by code and scrolled in the same frame, as a screen does when
// it opens: the content's layout must be current before its edges are enforced,
// or the scroll would be clamped to the content's old, empty size.
TEST(ScrollRect, ContentFilledAndPlacedInOneFrameKeepsItsPlace) {
  ListFixture f;
  f.content.AddComponent<engine::HorizontalLayoutGroup>()->spacing = 30;
  f.content.AddComponent<engine::ContentSizeFitter>()->horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
  f.r.Step();
  ASSERT_FLOAT_EQ(f.content.transform().size().x, 200) << "only the one card so far";
  for (int i = 0; i < 9; ++i) f.r.scene().Instantiate(f.card, &f.content);
  f.content.transform().anchoredPosition.x = -(200 + 30) * 3;  // the fourth card at the left edge
  f.r.Step();
  EXPECT_FLOAT_EQ(f.content.transform().size().x, 10 * 200 + 9 * 30);
  EXPECT_NEAR(f.x(), -690, 0.01);
}

}  // namespace
