/*
 * Checks where layout groups place their children and how content fitters size the group itself.
 * Most tests build a 400×200 panel, add children of known size, and run the layout either through
 * a frame with Step() or at once with ForceRebuild(). Expected positions are offsets from the
 * panel's upper-left corner to the child's, with y pointing up, so anything further down has a
 * negative y.
 */
#include "engine/ui/layout.h"

#include <gtest/gtest.h>

#include "engine/runner.h"

using engine::ContentSizeFitter;
using engine::GameObject;
using engine::GridLayoutGroup;
using engine::HeadlessRunner;
using engine::HorizontalLayoutGroup;
using engine::LayoutRebuilder;
using engine::TextAnchor;
using engine::Vec2;
using engine::VerticalLayoutGroup;

namespace {

// A 400×200 panel at design (100, 600) with pivot and anchors at the lower
// left: its upper-left corner is at design (100, 800).
GameObject& Panel(HeadlessRunner& r) {
  GameObject& p = r.scene().CreateObject("Panel");
  auto& t = p.transform();
  t.anchorMin = t.anchorMax = t.pivot = {0, 0};
  t.anchoredPosition = {100, 600};
  t.sizeDelta = {400, 200};
  return p;
}

GameObject& Child(HeadlessRunner& r, GameObject& parent, Vec2 size) {
  // The children are counted before the new one is added, so the names run Item0, Item1 and so on.
  GameObject& c = r.scene().CreateObject("Item" + std::to_string(parent.childCount()), &parent);
  c.transform().sizeDelta = size;  // centre anchors and pivot until laid out
  return c;
}

// Reads as an offset between upper-left corners only after a layout has run, because the group
// replaces the child's centre anchors and pivot.
Vec2 Pos(GameObject& o) { return o.transform().anchoredPosition; }
// World upper-left corner (design units equal pixels on the default screen).
Vec2 UpperLeft(GameObject& o) { return o.transform().WorldCorners()[1]; }

TEST(LayoutGroups, ARowPlacesCardsWithSpacingFromItsCornerSkippingInactiveOnes) {
  HeadlessRunner r;
  GameObject& row = Panel(r);
  row.AddComponent<HorizontalLayoutGroup>()->spacing = 30;
  GameObject& a = Child(r, row, {150, 120});
  GameObject& hidden = Child(r, row, {150, 120});
  GameObject& b = Child(r, row, {150, 120});
  GameObject& c = Child(r, row, {150, 120});
  hidden.SetActive(false);
  r.Step();
  EXPECT_EQ(Pos(a), (Vec2{0, 0}));
  // 150 + 30 = 180: the hidden card takes up neither its width nor a gap.
  EXPECT_EQ(Pos(b), (Vec2{180, 0}));
  EXPECT_EQ(Pos(c), (Vec2{360, 0}));
  EXPECT_EQ(b.transform().pivot, (Vec2{0, 1}));
  EXPECT_EQ(b.transform().size(), (Vec2{150, 120})) << "children keep their sizes";
  EXPECT_EQ(UpperLeft(a), UpperLeft(row)) << "anchored at the row's upper-left corner";
  EXPECT_EQ(UpperLeft(c), (UpperLeft(row) + Vec2{360, 0}));

  // Showing the hidden card makes room for it in the next frame.
  hidden.SetActive(true);
  r.Step();
  EXPECT_EQ(Pos(hidden), (Vec2{180, 0}));
  // Three cards and gaps come to 540, beyond the 400-wide panel: the row neither wraps nor shrinks
  // cards whose sizes it does not control.
  EXPECT_EQ(Pos(c), (Vec2{540, 0}));
}

TEST(LayoutGroups, PaddingAndAlignmentPlaceTheBlock) {
  struct Case {
    bool vertical;
    TextAnchor alignment;
    engine::RectOffset padding;
    Vec2 first, second;  // anchored positions of a 100×50 and a 100×80 child, spacing 10
  };
  // Padding is given as left, right, top, bottom. For the centred row the block is 100 + 10 + 100
  // = 210 wide, so (400 - 210) / 2 = 95 is left on each side, and each child is centred by its own
  // height: (200 - 50) / 2 = 75 and (200 - 80) / 2 = 60. For the padded lower-right row, x starts
  // at 400 - 10 - 210 = 180.
  const Case cases[] = {
      {false, TextAnchor::UpperLeft, {10, 0, 20, 0}, {10, -20}, {120, -20}},
      {false, TextAnchor::MiddleCenter, {}, {95, -75}, {205, -60}},
      {false, TextAnchor::LowerRight, {0, 10, 0, 10}, {180, -140}, {290, -110}},
      {true, TextAnchor::UpperLeft, {10, 0, 20, 0}, {10, -20}, {10, -80}},
      {true, TextAnchor::LowerRight, {}, {300, -60}, {300, -120}},
  };
  for (const Case& c : cases) {
    HeadlessRunner r;
    GameObject& panel = Panel(r);
    // Rows and columns share this base, so spacing, alignment and padding are set once for both
    // kinds.
    engine::HorizontalOrVerticalLayoutGroup* g = nullptr;
    if (c.vertical)
      g = panel.AddComponent<VerticalLayoutGroup>();
    else
      g = panel.AddComponent<HorizontalLayoutGroup>();
    g->spacing = 10;
    g->childAlignment = c.alignment;
    g->padding = c.padding;
    GameObject& first = Child(r, panel, {100, 50});
    GameObject& second = Child(r, panel, {100, 80});
    LayoutRebuilder::ForceRebuild(panel);
    const std::string label = std::string(c.vertical ? "column " : "row ") + std::to_string(int(c.alignment));
    EXPECT_EQ(Pos(first), c.first) << label;
    EXPECT_EQ(Pos(second), c.second) << label;
  }
}

TEST(LayoutGroups, ControlledSizesShareTheRowAndFillItsHeight) {
  HeadlessRunner r;
  GameObject& row = Panel(r);
  auto* g = row.AddComponent<HorizontalLayoutGroup>();
  g->spacing = 20;
  g->padding = {0, 0, 10, 10};
  g->childControlWidth = g->childControlHeight = true;
  for (int i = 0; i < 3; ++i) Child(r, row, {50, 50});
  r.Step();
  // Two gaps of 20 leave 360 of the 400 units, or 120 for each child; the padding leaves 200 - 10
  // - 10 = 180 in height. The children's own 50×50 plays no part.
  for (int i = 0; i < 3; ++i) {
    GameObject& c = *row.GetChild(i);
    EXPECT_EQ(c.transform().size(), (Vec2{120, 180})) << i;
    EXPECT_EQ(Pos(c), (Vec2{140.0f * i, -10})) << i;
  }
}

TEST(LayoutGroups, GridFillsRowsOfCellsByItsConstraint) {
  struct Case {
    GridLayoutGroup::Constraint constraint;
    int count;
    int columns;  // expected
  };
  // Cells 100×100 with spacing 20 on a 400-wide panel: three fit.
  const Case cases[] = {
      {GridLayoutGroup::Constraint::Flexible, 0, 3},
      {GridLayoutGroup::Constraint::FixedColumnCount, 2, 2},
      {GridLayoutGroup::Constraint::FixedRowCount, 2, 4},  // 7 cells in 2 rows
  };
  for (const Case& c : cases) {
    HeadlessRunner r;
    GameObject& panel = Panel(r);
    auto* g = panel.AddComponent<GridLayoutGroup>();
    g->cellSize = {100, 100};
    g->spacing = {20, 20};
    g->constraint = c.constraint;
    g->constraintCount = c.count;
    for (int i = 0; i < 7; ++i) Child(r, panel, {30, 30});
    r.Step();
    const int label = static_cast<int>(c.constraint);
    for (int i = 0; i < 7; ++i) {
      GameObject& cell = *panel.GetChild(i);
      EXPECT_EQ(cell.transform().size(), (Vec2{100, 100})) << label;
      // A cell and its gap take 120 units. With three columns, cell 5 is in column 2 of row 1, at
      // (240, -120).
      EXPECT_EQ(Pos(cell), (Vec2{120.0f * (i % c.columns), -120.0f * (i / c.columns)})) << label << " cell " << i;
    }
  }
}

TEST(ContentSizeFitter, SizesToTheGroupAroundAFixedPivotAndFollowsChanges) {
  HeadlessRunner r;
  GameObject& list = Panel(r);
  list.transform().pivot = {0, 1};  // grows right and down from its upper-left corner
  // Read after the pivot is changed, because a new pivot with the same anchored position moves the
  // rectangle.
  const Vec2 corner = UpperLeft(list);
  auto* g = list.AddComponent<VerticalLayoutGroup>();
  g->spacing = 10;
  g->padding = {5, 5, 20, 30};
  auto* fit = list.AddComponent<ContentSizeFitter>();
  fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Child(r, list, {200, 100});
  GameObject& wide = Child(r, list, {300, 100});
  Child(r, list, {200, 100});
  r.Step();
  // The width is the widest child plus the side padding, 300 + 5 + 5. The height adds up to 370.
  EXPECT_EQ(list.transform().size(), (Vec2{310, 20 + 3 * 100 + 2 * 10 + 30}));
  EXPECT_EQ(UpperLeft(list), corner);
  wide.SetActive(false);
  r.Step();
  // Without the wide child the next widest decides, 200 + 10 = 210, and one gap goes along with
  // the child, leaving a height of 260.
  EXPECT_EQ(list.transform().size(), (Vec2{210, 20 + 2 * 100 + 10 + 30}));

  // A grid with a fixed column count: three rows of two.
  GameObject& grid = Panel(r);
  auto* gg = grid.AddComponent<GridLayoutGroup>();
  gg->cellSize = {80, 60};
  gg->spacing = {10, 5};
  gg->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  gg->constraintCount = 2;
  // Only the vertical fit is set. Five cells in two columns make three rows, 190 units high, while
  // the width stays at the panel's 400.
  grid.AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 5; ++i) Child(r, grid, {1, 1});
  LayoutRebuilder::ForceRebuild(grid);
  EXPECT_EQ(grid.transform().size(), (Vec2{400, 3 * 60 + 2 * 5})) << "width unconstrained";
}

TEST(LayoutGroups, NestedLayoutsSettleInOneFrameInnerFirst) {
  HeadlessRunner r;
  GameObject& column = Panel(r);
  column.AddComponent<VerticalLayoutGroup>()->spacing = 10;
  GameObject* rows[2];
  for (int i = 0; i < 2; ++i) {
    // The rows start with no height and get it from their own fitters. A column placed before them
    // would put the second row at -10; placed after them, it lands at -(60 + 10) = -70.
    rows[i] = &Child(r, column, {400, 0});
    rows[i]->AddComponent<HorizontalLayoutGroup>();
    rows[i]->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Child(r, *rows[i], {100, i == 0 ? 60.0f : 90.0f});
  }
  r.Step();
  EXPECT_EQ(rows[0]->transform().size().y, 60);
  EXPECT_EQ(Pos(*rows[1]), (Vec2{0, -70}));
}

TEST(LayoutGroups, LeaveChildrenAloneUntilSomethingTheyDependOnChanges) {
  HeadlessRunner r;
  GameObject& row = Panel(r);
  row.AddComponent<HorizontalLayoutGroup>();
  GameObject& a = Child(r, row, {100, 100});
  GameObject& b = Child(r, row, {100, 100});
  r.Step();
  // An animation nudging a card (a bounce) is not undone every frame...
  a.transform().anchoredPosition.y = 25;
  r.Step();
  EXPECT_EQ(Pos(a), (Vec2{0, 25}));
  // ...but a change of the row puts it back in line.
  b.transform().sizeDelta.x = 150;
  r.Step();
  // Only b changed, but a rebuild places the whole row, so the nudge on a is lost.
  EXPECT_EQ(Pos(a), (Vec2{0, 0}));
}

TEST(LayoutRebuilder, ForceRebuildLaysOutAHiddenListAtOnce) {
  HeadlessRunner r;
  GameObject& row = Panel(r);
  row.SetActive(false);
  row.AddComponent<HorizontalLayoutGroup>()->spacing = 5;
  Child(r, row, {100, 100});
  GameObject& second = Child(r, row, {100, 100});
  LayoutRebuilder::ForceRebuild(row);
  // 100 + 5 = 105. The children are active themselves and only their parent is hidden, so they
  // must still be counted, unlike a child that is switched off itself.
  EXPECT_EQ(Pos(second), (Vec2{105, 0}));
}

}  // namespace
