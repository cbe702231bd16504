#pragma once
// Automatic layout: groups that place their children in a row, a column or a
// grid, and a fitter that sizes an object to what its group needs.
//
// Placement: a group sets each active child's anchors and pivot to its own
// upper-left corner, (0, 1), and its anchoredPosition to the child's upper-left
// corner relative to that corner: x grows to the right from the left edge, y is
// zero or negative going down from the top. So in a row without padding, cards
// of width w with spacing s sit at x = 0, w + s, 2(w + s), ... Children keep
// their sizes unless the group controls them. Inactive children (and ones
// queued for destruction) are skipped and take no room.
//
// When: once per frame in LateUpdate (after routines, handlers and animation),
// and only for objects whose inputs changed (the group's settings, its size, its
// children, their active flags and sizes), so an animation that moves a child
// inside a group is not undone every frame. Nested layouts are done inner
// first, in one pass started by the outermost one. LayoutRebuilder::ForceRebuild
// does it at once, for code that needs sizes and positions before the frame ends.
#include <cstdint>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"

namespace engine {

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("left", &RectOffset::left);
    f("right", &RectOffset::right);
    f("top", &RectOffset::top);
    f("bottom", &RectOffset::bottom);
  }
};

namespace detail {
// FNV-1a over the inputs of a layout, to tell when it must be redone.
struct LayoutHash {
  std::uint64_t value = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n);
  template <class T>
  void Add(const T& v) { Bytes(&v, sizeof v); }
};
}  // namespace detail

class LayoutRebuilder {
 public:
  // Lays out every enabled group and fitter in the subtree now, inner ones
  // first, inactive objects included (a list may be built while hidden).
  static void ForceRebuild(GameObject& root);
  // The per-frame pass over the active subtree: only what changed is redone.
  static void RebuildIfChanged(GameObject& root);

 private:
  static void Visit(GameObject& o, bool force, bool includeInactive);
  static std::uint64_t Signature(const GameObject& o);
};

// Base of the groups and the fitter.
class LayoutController : public Behaviour {
 public:
  void LateUpdate() override;

 protected:
  friend class LayoutRebuilder;
  // Fitters size their own object first; then groups place the children.
  virtual void SetOwnSize() {}
  virtual void PlaceChildren() {}
  virtual void HashSettings(detail::LayoutHash&) const = 0;

 private:
  std::uint64_t signature_ = 0;
};

class LayoutGroup : public LayoutController {
 public:
  RectOffset padding;
  // Where the children sit as a block inside the padded rectangle when they
  // do not fill it.
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The size the active children need, padding included.
  virtual Vec2 PreferredSize() const = 0;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("padding", &LayoutGroup::padding);
    f("childAlignment", &LayoutGroup::childAlignment);
  }

 protected:
  void HashSettings(detail::LayoutHash& h) const override;
  // Calls fn(child) for the children that take part, in order.
  template <class Fn>
  void ForEachLaidOutChild(Fn&& fn) const {
    const GameObject& o = gameObject();
    for (std::size_t i = 0; i < o.childCount(); ++i) {
      GameObject* c = o.GetChild(i);
      if (c->activeSelf() && !c->destroyPending()) fn(*c);
    }
  }
  // Puts a child's upper-left corner at `topLeft` (x right, y down from this
  // object's upper-left corner, padding not included) with the given size.
  static void Place(GameObject& child, Vec2 topLeft, Vec2 size);
  // Horizontal and vertical alignment of childAlignment: 0, 0.5 or 1 (vertical: from the top).
  Vec2 AlignmentFactors() const;
};

// A row (horizontal) or a column (vertical) with `spacing` between children.
// With childControlWidth / childControlHeight the group sets the children's
// sizes: along the row or column they share the space equally, across it they
// fill it.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;

  Vec2 PreferredSize() const override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    LayoutGroup::Describe(f);
    f("spacing", &HorizontalOrVerticalLayoutGroup::spacing);
    f("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth);
    f("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
  }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(int axis) : axis_(axis) {}
  void PlaceChildren() override;
  void HashSettings(detail::LayoutHash& h) const override;

 private:
  int axis_;  // 0: a row, 1: a column
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(HorizontalLayoutGroup)
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(0) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  ENGINE_COMPONENT(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(1) {}
};

// Cells of cellSize (children are sized to it) filled row by row from the
// upper left. Flexible: as many columns as fit the width; otherwise a fixed
// number of columns or rows (constraintCount).
class GridLayoutGroup : public LayoutGroup {
  ENGINE_COMPONENT(GridLayoutGroup)
 public:
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Flexible grids keep their width (it decides the columns); the height
  // is that of the rows needed.
  Vec2 PreferredSize() const override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    LayoutGroup::Describe(f);
    f("cellSize", &GridLayoutGroup::cellSize);
    f("spacing", &GridLayoutGroup::spacing);
    f("constraint", &GridLayoutGroup::constraint);
    f("constraintCount", &GridLayoutGroup::constraintCount);
  }

 protected:
  void PlaceChildren() override;
  void HashSettings(detail::LayoutHash& h) const override;

 private:
  struct Shape {
    int count, columns, rows;
  };
  Shape Measure() const;
};

// Sizes its object to the preferred size of the layout group on the same
// object, per axis. The pivot stays put, so content pivoted at its upper-left
// corner grows to the right and down.
class ContentSizeFitter : public LayoutController {
  ENGINE_COMPONENT(ContentSizeFitter)
 public:
  enum class FitMode { Unconstrained = 0, PreferredSize = 2 };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("horizontalFit", &ContentSizeFitter::horizontalFit);
    f("verticalFit", &ContentSizeFitter::verticalFit);
  }

 protected:
  void SetOwnSize() override;
  void HashSettings(detail::LayoutHash& h) const override;
};

}  // namespace engine
