/*
 * Sizes layout objects and places their children, redoing an object only when a hash of its inputs
 * has changed. In LateUpdate the first enabled controller on the outermost controlled object
 * starts one LayoutRebuilder pass for the whole tree. On each object SetOwnSize runs for all
 * controllers before PlaceChildren does, because placing reads the final size.
 */
#include "engine/ui/layout.h"

#include <cmath>

namespace engine {

void detail::LayoutHash::Bytes(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i) {
    value ^= b[i];
    value *= 1099511628211ull;
  }
}

namespace {

// Disabled controllers are skipped, so switching one off takes it out of the hash, the sizing and
// the placing.
template <class Fn>
void ForEachController(const GameObject& o, Fn&& fn) {
  o.ForEachComponent<LayoutController>([&](LayoutController* c, Component&) {
    if (c->enabled()) fn(*c);
  });
}

bool HasController(const GameObject& o) {
  bool any = false;
  ForEachController(o, [&](LayoutController&) { any = true; });
  return any;
}

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

}  // namespace

// --- the pass ----------------------------------------------------------------

std::uint64_t LayoutRebuilder::Signature(const GameObject& o) {
  // Covers the controllers' settings, the object's own size, and each child's identity, order,
  // flags and size. Child positions are left out, so moving a child does not by itself cause a
  // rebuild.
  detail::LayoutHash h;
  ForEachController(o, [&](LayoutController& c) { c.HashSettings(h); });
  h.Add(o.transform().size());
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    const GameObject* c = o.GetChild(i);
    h.Add(c);
    h.Add(c->activeSelf());
    h.Add(c->destroyPending());
    h.Add(c->transform().size());
  }
  return h.value;
}

void LayoutRebuilder::Visit(GameObject& o, bool force, bool includeInactive) {
  // Children go first: their own fitters may change the sizes that this object is about to hash
  // and measure.
  for (std::size_t i = 0; i < o.childCount(); ++i) {
    GameObject* c = o.GetChild(i);
    if (includeInactive || c->activeSelf()) Visit(*c, force, includeInactive);
  }
  if (!HasController(o)) return;
  const std::uint64_t before = Signature(o);
  if (!force) {
    bool changed = false;
    // One stale controller is enough to redo the whole object, since its controllers share one
    // size and one set of children.
    ForEachController(o, [&](LayoutController& c) { changed |= c.signature_ != before; });
    if (!changed) return;
  }
  ForEachController(o, [](LayoutController& c) { c.SetOwnSize(); });
  ForEachController(o, [](LayoutController& c) { c.PlaceChildren(); });
  // Hashed again because the pass itself changes sizes. Storing the earlier value would make the
  // next frame see a change and rebuild once more.
  const std::uint64_t after = Signature(o);
  ForEachController(o, [&](LayoutController& c) { c.signature_ = after; });
}

// Inactive branches are laid out too, whereas RebuildIfChanged passes over them until they become
// active.
void LayoutRebuilder::ForceRebuild(GameObject& root) { Visit(root, true, true); }

void LayoutRebuilder::RebuildIfChanged(GameObject& root) { Visit(root, false, false); }

void LayoutController::LateUpdate() {
  // One pass per layout tree, started by the first controller of the
  // outermost object that has one.
  for (GameObject* p = gameObject().parent(); p; p = p->parent())
    if (HasController(*p)) return;
  LayoutController* first = nullptr;
  ForEachController(gameObject(), [&](LayoutController& c) {
    if (!first) first = &c;
  });
  // A group and a fitter on one object both get LateUpdate, but only the first of them runs the
  // pass.
  if (first == this) LayoutRebuilder::RebuildIfChanged(gameObject());
}

// --- groups ------------------------------------------------------------------

void LayoutGroup::HashSettings(detail::LayoutHash& h) const {
  h.Add(padding.left);
  h.Add(padding.right);
  h.Add(padding.top);
  h.Add(padding.bottom);
  h.Add(childAlignment);
}

Vec2 LayoutGroup::AlignmentFactors() const {
  // Relies on the enum listing the nine alignments row by row from the top left: value 5 is column
  // 2, row 1, giving {1, 0.5}, the middle of the right edge.
  const int a = static_cast<int>(childAlignment);
  return {(a % 3) * 0.5f, (a / 3) * 0.5f};
}

void LayoutGroup::Place(GameObject& child, Vec2 topLeft, Vec2 size) {
  RectTransform& rt = child.transform();
  // Pins the child's top left corner to the parent's. Callers measure y downward while anchored y
  // grows upward, hence the sign change below.
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
  rt.SetSize(size);
  rt.anchoredPosition = {topLeft.x, -topLeft.y};
}

Vec2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
  // Axis 0 is x and 1 is y, so the same code lays out both rows and columns.
  const int main = axis_, cross = 1 - axis_;
  float along = 0, across = 0;
  int n = 0;
  ForEachLaidOutChild([&](const GameObject& c) {
    Vec2 s = c.transform().size();
    along += Axis(s, main);
    across = std::max(across, Axis(s, cross));
    ++n;
  });
  // Gaps lie only between children: three children 100 wide with spacing 10 need 320 before
  // padding.
  if (n > 1) along += spacing * static_cast<float>(n - 1);
  Vec2 size;
  Axis(size, main) = along;
  Axis(size, cross) = across;
  return size + Vec2{static_cast<float>(padding.left + padding.right), static_cast<float>(padding.top + padding.bottom)};
}

void HorizontalOrVerticalLayoutGroup::PlaceChildren() {
  const int main = axis_, cross = 1 - axis_;
  const Vec2 padStart{static_cast<float>(padding.left), static_cast<float>(padding.top)};
  const Vec2 inner = transform().size() - Vec2{static_cast<float>(padding.left + padding.right),
                                               static_cast<float>(padding.top + padding.bottom)};
  const bool controls[2] = {childControlWidth, childControlHeight};
  int n = 0;
  ForEachLaidOutChild([&](const GameObject&) { ++n; });
  if (n == 0) return;
  // The equal part each child gets when its main size is controlled: inner 320, spacing 10 and
  // three children give 100. It stops at zero when the gaps alone overfill the space.
  const float share = std::max(0.0f, (Axis(inner, main) - spacing * static_cast<float>(n - 1)) / static_cast<float>(n));

  // The total and the placing below must agree on sizes, so both ask this function.
  auto sizeOf = [&](const GameObject& c) {
    Vec2 s = c.transform().size();
    if (controls[main]) Axis(s, main) = share;
    if (controls[cross]) Axis(s, cross) = std::max(0.0f, Axis(inner, cross));
    return s;
  };
  float total = spacing * static_cast<float>(n - 1);
  ForEachLaidOutChild([&](const GameObject& c) { total += Axis(sizeOf(c), main); });

  const Vec2 align = AlignmentFactors();
  // The alignment factor decides how much leftover space goes before the first child: inner 320,
  // total 200 and factor 0.5 start it 60 past the padding. When children overflow, the leftover is
  // negative and a centred row sticks out on both sides.
  float at = Axis(padStart, main) + (Axis(inner, main) - total) * Axis(align, main);
  ForEachLaidOutChild([&](GameObject& c) {
    Vec2 s = sizeOf(c);
    Vec2 topLeft;
    Axis(topLeft, main) = at;
    Axis(topLeft, cross) = Axis(padStart, cross) + (Axis(inner, cross) - Axis(s, cross)) * Axis(align, cross);
    Place(c, topLeft, s);
    at += Axis(s, main) + spacing;
  });
}

void HorizontalOrVerticalLayoutGroup::HashSettings(detail::LayoutHash& h) const {
  LayoutGroup::HashSettings(h);
  h.Add(spacing);
  h.Add(childControlWidth);
  h.Add(childControlHeight);
}

GridLayoutGroup::Shape GridLayoutGroup::Measure() const {
  int n = 0;
  ForEachLaidOutChild([&](const GameObject&) { ++n; });
  int columns = 1;
  switch (constraint) {
    case Constraint::FixedColumnCount: columns = std::max(1, constraintCount); break;
    case Constraint::FixedRowCount: {
      const int rows = std::max(1, constraintCount);
      // Rounds up: 7 children in 3 rows need 3 columns.
      columns = std::max(1, (n + rows - 1) / rows);
      break;
    }
    case Constraint::Flexible: {
      const float inner = transform().size().x - static_cast<float>(padding.left + padding.right);
      // The last column needs no gap after it, so one spacing is added to the width below: inner
      // 320 with cells of 100 and gaps of 10 gives 330 / 110, three columns. A step of zero or
      // less keeps one column.
      const float step = cellSize.x + spacing.x;
      // A small tolerance so that cells that fit exactly are not lost to rounding.
      if (step > 0) columns = std::max(1, static_cast<int>(std::floor((inner + spacing.x) / step + 1e-4f)));
      break;
    }
  }
  // No more columns than children, and at least one, so the division below is defined even for an
  // empty grid.
  columns = std::clamp(columns, 1, std::max(1, n));
  const int rows = n == 0 ? 0 : (n + columns - 1) / columns;
  return {n, columns, rows};
}

Vec2 GridLayoutGroup::PreferredSize() const {
  const Shape s = Measure();
  auto extent = [](int cells, float cell, float gap) {
    // Zero cells is a case of its own, because the gap term would otherwise come out as minus one
    // gap.
    return cells == 0 ? 0.0f : static_cast<float>(cells) * cell + static_cast<float>(cells - 1) * gap;
  };
  Vec2 size{extent(s.count == 0 ? 0 : s.columns, cellSize.x, spacing.x) + static_cast<float>(padding.left + padding.right),
            extent(s.rows, cellSize.y, spacing.y) + static_cast<float>(padding.top + padding.bottom)};
  // Flexible columns are derived from the current width, so the grid asks for that same width.
  // Asking for the block's width would let a fitter change the column count it was computed from.
  if (constraint == Constraint::Flexible) size.x = transform().size().x;
  return size;
}

void GridLayoutGroup::PlaceChildren() {
  const Shape s = Measure();
  if (s.count == 0) return;
  const Vec2 inner = transform().size() - Vec2{static_cast<float>(padding.left + padding.right),
                                               static_cast<float>(padding.top + padding.bottom)};
  const Vec2 block{static_cast<float>(s.columns) * cellSize.x + static_cast<float>(s.columns - 1) * spacing.x,
                   static_cast<float>(s.rows) * cellSize.y + static_cast<float>(s.rows - 1) * spacing.y};
  const Vec2 align = AlignmentFactors();
  // The block is aligned as a whole, so a short last row starts at the block's left edge instead
  // of being centred by itself.
  const Vec2 origin{static_cast<float>(padding.left) + (inner.x - block.x) * align.x,
                    static_cast<float>(padding.top) + (inner.y - block.y) * align.y};
  int i = 0;
  ForEachLaidOutChild([&](GameObject& c) {
    // Fills row by row: with three columns, index 4 lands in column 1 of row 1.
    const int col = i % s.columns, row = i / s.columns;
    Place(c, origin + Vec2{static_cast<float>(col) * (cellSize.x + spacing.x), static_cast<float>(row) * (cellSize.y + spacing.y)},
          cellSize);
    ++i;
  });
}

void GridLayoutGroup::HashSettings(detail::LayoutHash& h) const {
  LayoutGroup::HashSettings(h);
  h.Add(cellSize);
  h.Add(spacing);
  h.Add(constraint);
  h.Add(constraintCount);
}

// --- fitter ------------------------------------------------------------------

void ContentSizeFitter::SetOwnSize() {
  const LayoutGroup* group = nullptr;
  // The first enabled group on the same object supplies the size. Without one the object keeps its
  // own.
  gameObject().ForEachComponent<LayoutGroup>([&](LayoutGroup* g, Component&) {
    if (!group && g->enabled()) group = g;
  });
  if (!group) return;
  const Vec2 preferred = group->PreferredSize();
  Vec2 size = transform().size();
  // An axis not set to PreferredSize keeps its current size, so width and height can be fitted
  // independently.
  if (horizontalFit == FitMode::PreferredSize) size.x = preferred.x;
  if (verticalFit == FitMode::PreferredSize) size.y = preferred.y;
  transform().SetSize(size);
}

void ContentSizeFitter::HashSettings(detail::LayoutHash& h) const {
  h.Add(horizontalFit);
  h.Add(verticalFit);
}

}  // namespace engine
