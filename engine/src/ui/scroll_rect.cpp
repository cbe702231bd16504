/*
 * Moves a content object inside a viewport by drag, wheel, glide and spring-back, and reports
 * changes to listeners. Drag and wheel handlers work out a wanted anchoredPosition, correct it
 * with EdgeOffset and write it. LateUpdate then enforces the edges, runs the glide, and samples
 * the speed of a drag for the glide that follows. Boxes and pointer points are brought into the
 * content's parent space, where a step of anchoredPosition moves the box by the same step. A
 * baseline must be stored before a move, or the move is recorded without being reported.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/runtime.h"
#include "engine/ui/layout.h"

namespace engine {

namespace {

float& Axis(Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Axis(const Vec2& v, int axis) { return axis == 0 ? v.x : v.y; }

// Below this the content counts as in place (float noise from the transforms).
constexpr float kEdgeEpsilon = 0.001f;
// Glides slower than this (content units per second) stop.
constexpr float kRestSpeed = 1.0f;
// A spring-back this close to the edge, and slow, settles on it.
constexpr float kSettleDistance = 0.01f;

// How far a pull of `over` past an edge shows: less and less as it grows,
// never more than the view's size.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // A pull of 100 on a view of 200 gives 100 * 0.55 / 200 = 0.275, and (1 - 1 / 1.275) * 200 shows
  // about 43. The curve works on the size of the pull, so the sign is put back last.
  return (1 - 1 / (std::fabs(over) * 0.55f / viewSize + 1)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (Game Programming Gems 4, 1.10).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // The floor keeps omega finite when the smoothing time is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  if ((target - current > 0) == (out > target)) {  // overshot
    out = target;
    speed = 0;
  }
  return out;
}

}  // namespace

GameObject& ScrollRect::ViewportObject() const {
  if (GameObject* v = viewport.get()) return *v;
  return gameObject();
}

// Gives both boxes in the content's parent space, or false without content, in which case the
// outputs are not to be used.
bool ScrollRect::ComputeBounds(Bounds& view, Bounds& bounds) const {
  GameObject* c = content.get();
  if (!c) return false;
  const GameObject* parent = c->parent();
  const Affine toParent = parent ? parent->transform().WorldToLocal() : Affine{};
  // Starting from a transformed corner, not from zero, keeps the origin out of the box. Rotated
  // corners get the upright box around them.
  auto box = [](auto corners, const Affine& m) {
    Bounds b{m.Apply(corners[0]), m.Apply(corners[0])};
    for (Vec2 p : corners) {
      p = m.Apply(p);
      b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
      b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
    }
    return b;
  };
  view = box(ViewportObject().transform().WorldCorners(), toParent);
  const RectTransform& rt = c->transform();
  const Rect r = rt.rect();
  const std::array<Vec2, 4> local{Vec2{r.x, r.y}, Vec2{r.x, r.y + r.height}, Vec2{r.x + r.width, r.y + r.height},
                                  Vec2{r.x + r.width, r.y}};
  bounds = box(local, rt.LocalMatrix());
  // Content smaller than the view counts as the view's size, grown around its
  // pivot: it stays where its pivot puts it.
  for (int a = 0; a < 2; ++a) {
    const float short_ = Axis(view.size(), a) - Axis(bounds.size(), a);
    if (short_ > 0) {
      // With a view of 300, content of 100 and pivot 0.25, 200 is missing: the low edge moves down
      // 50 and the high edge up 150. The sizes are then equal, so nothing is left to scroll.
      Axis(bounds.min, a) -= short_ * Axis(rt.pivot, a);
      Axis(bounds.max, a) += short_ * (1 - Axis(rt.pivot, a));
    }
  }
  return true;
}

// Returns what must be added to `delta` so that no gap shows at an edge. The boxes are read at the
// content's present place, so callers pass the step from there, not a position.
Vec2 ScrollRect::EdgeOffset(Vec2 delta) const {
  Vec2 offset;
  Bounds view, bounds;
  if (!ComputeBounds(view, bounds)) return offset;
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    // View 0 to 100, content 0 to 300, delta 20: toMin is 0 - 20 = -20, which takes the whole step
    // back.
    const float toMin = Axis(view.min, a) - (Axis(bounds.min, a) + Axis(delta, a));
    const float toMax = Axis(view.max, a) - (Axis(bounds.max, a) + Axis(delta, a));
    if (toMin < -kEdgeEpsilon)
      Axis(offset, a) = toMin;  // a gap at the low edge: move back down
    else if (toMax > kEdgeEpsilon)
      Axis(offset, a) = toMax;  // a gap at the high edge
  }
  return offset;
}

Vec2 ScrollRect::ParentPoint(Vec2 screen) const {
  const GameObject* parent = content.get() ? content->parent() : nullptr;
  return parent ? parent->transform().WorldToLocal().Apply(screen) : screen;
}

void ScrollRect::SetContentPosition(Vec2 p) {
  if (GameObject* c = content.get()) c->transform().anchoredPosition = p;
}

void ScrollRect::EnsureLayout() const {
  if (GameObject* c = content.get()) LayoutRebuilder::RebuildIfChanged(*c);
}

Vec2 ScrollRect::normalizedPosition() const {
  EnsureLayout();
  Bounds view, bounds;
  if (!ComputeBounds(view, bounds)) return {};
  Vec2 out;
  for (int a = 0; a < 2; ++a) {
    const float hidden = Axis(bounds.size(), a) - Axis(view.size(), a);
    // View 0 to 100 and content -50 to 250 hide 200, so the result is 50 / 200 = 0.25. It is not
    // clamped: an elastic pull can give values outside 0 to 1.
    if (hidden > kEdgeEpsilon) Axis(out, a) = (Axis(view.min, a) - Axis(bounds.min, a)) / hidden;
  }
  return out;
}

void ScrollRect::SetNormalized(Vec2 value, bool x, bool y) {
  EnsureLayout();
  Bounds view, bounds;
  if (!ComputeBounds(view, bounds)) return;
  // Must come before the move: without a stored state NotifyIfChanged would take the moved one as
  // its baseline and stay silent.
  EnsureBaseline();
  Vec2 pos = content->transform().anchoredPosition;
  const bool axes[2] = {x, y};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    Axis(velocity_, a) = 0;
    const float hidden = Axis(bounds.size(), a) - Axis(view.size(), a);
    if (hidden <= kEdgeEpsilon) continue;
    // The reverse of normalizedPosition: for 0.25 of a hidden 200 the content's low edge belongs
    // 50 below the view's, and the position shifts by whatever separates it from there.
    const float targetMin = Axis(view.min, a) - Clamp01(Axis(value, a)) * hidden;
    Axis(pos, a) += targetMin - Axis(bounds.min, a);
  }
  SetContentPosition(pos);
  NotifyIfChanged();
}

// The boxes are kept beside the position so that a resized view or content can count as a change
// too.
std::optional<ScrollRect::State> ScrollRect::CurrentState() const {
  State s;
  if (!ComputeBounds(s.view, s.content)) return std::nullopt;
  s.position = content->transform().anchoredPosition;
  return s;
}

void ScrollRect::EnsureBaseline() {
  if (!reported_) reported_ = CurrentState();
}

void ScrollRect::NotifyIfChanged() {
  std::optional<State> now = CurrentState();
  if (!now) return;
  if (!reported_) {
    reported_ = now;
    return;
  }
  if (*now == *reported_) return;
  // Stored before the listeners run, so a listener that scrolls again is compared with this state
  // and not with the old one.
  reported_ = now;
  onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnEnable() {
  // Forgetting the old state makes the next check a silent baseline, so enabling by itself reports
  // nothing.
  reported_.reset();
  velocity_ = {};
  if (GameObject* c = content.get()) prevPosition_ = c->transform().anchoredPosition;
}

void ScrollRect::OnDisable() {
  // A drag cut off here does not resume: OnDrag ignores moves until the next OnBeginDrag.
  dragging_ = false;
  velocity_ = {};
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = {}; }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  GameObject* c = content.get();
  if (!c) return;
  EnsureLayout();
  EnsureBaseline();
  dragging_ = true;
  // From where the finger went down, so the content point under it stays under it.
  pointerStart_ = ParentPoint(e.pressPosition);
  contentStart_ = c->transform().anchoredPosition;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  GameObject* c = content.get();
  if (!dragging_ || !c) return;
  const Vec2 current = c->transform().anchoredPosition;
  // Measured from the start of the drag, not added to the last position, so the rubber effect does
  // not pile up from one move to the next.
  Vec2 pos = contentStart_ + (ParentPoint(e.position) - pointerStart_);
  if (!horizontal) pos.x = current.x;
  if (!vertical) pos.y = current.y;
  const Vec2 offset = movementType == MovementType::Unrestricted ? Vec2{} : EdgeOffset(pos - current);
  pos += offset;
  if (movementType == MovementType::Elastic) {
    Bounds view, bounds;
    ComputeBounds(view, bounds);
    // After the correction the position is on the edge, and this lets part of the pull through. An
    // offset of -100 on a view of 200 leaves the content about 43 past the edge.
    for (int a = 0; a < 2; ++a)
      if (Axis(offset, a) != 0) Axis(pos, a) -= RubberDelta(Axis(offset, a), Axis(view.size(), a));
  }
  SetContentPosition(pos);
  NotifyIfChanged();
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  GameObject* c = content.get();
  if (!c || !isActiveAndEnabled() || (!horizontal && !vertical)) return;
  const Vec2 wheel = e.scrollDelta;
  Vec2 d{-wheel.x, -wheel.y};
  if (horizontal && !vertical) {
    // A list that only scrolls sideways also follows an ordinary wheel: the stronger vertical turn
    // is used for x, with its sign kept.
    if (std::fabs(wheel.y) > std::fabs(wheel.x)) d.x = wheel.y;
    d.y = 0;
  }
  if (vertical && !horizontal) d.x = 0;
  EnsureLayout();
  EnsureBaseline();
  velocity_ = {};
  const Vec2 current = c->transform().anchoredPosition;
  Vec2 pos = current + d * scrollSensitivity;
  // The wheel never pulls past the edges, elastic or not.
  if (movementType != MovementType::Unrestricted) pos += EdgeOffset(pos - current);
  SetContentPosition(pos);
  NotifyIfChanged();
}

void ScrollRect::LateUpdate() {
  GameObject* c = content.get();
  if (!c) return;
  // Layout first: content just filled by a handler must have its new size
  // before the edges are enforced.
  EnsureLayout();
  const float dt = Time::deltaTime();
  const Vec2 current = c->transform().anchoredPosition;
  const Vec2 offset = movementType == MovementType::Unrestricted ? Vec2{} : EdgeOffset({});
  // While dragging, OnDrag owns the position. A frame of zero length is skipped because nothing
  // can move in it.
  if (!dragging_ && dt > 0 && (offset != Vec2{} || velocity_ != Vec2{})) {
    Vec2 pos = current;
    const bool axes[2] = {horizontal, vertical};
    for (int a = 0; a < 2; ++a) {
      float& v = Axis(velocity_, a);
      if (!axes[a]) {
        v = 0;
      } else if (movementType == MovementType::Elastic && Axis(offset, a) != 0) {
        const float target = Axis(pos, a) + Axis(offset, a);
        Axis(pos, a) = SmoothDamp(Axis(pos, a), target, v, elasticity, dt);
        if (std::fabs(target - Axis(pos, a)) < kSettleDistance && std::fabs(v) < kRestSpeed) {
          Axis(pos, a) = target;  // close enough: settle on the edge
          v = 0;
        }
      } else if (inertia) {
        // The rate is the share of speed kept per second, so two half frames slow the glide as
        // much as one whole frame.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < kRestSpeed) v = 0;
        Axis(pos, a) += v * dt;
      } else {
        v = 0;
      }
    }
    if (movementType == MovementType::Clamped) {
      // Stop at the edge rather than press against it.
      const Vec2 back = EdgeOffset(pos - current);
      for (int a = 0; a < 2; ++a)
        if (Axis(back, a) != 0) Axis(velocity_, a) = 0;
      pos += back;
    }
    SetContentPosition(pos);
  }
  if (dragging_ && inertia && dt > 0) {
    const Vec2 now = c->transform().anchoredPosition;
    // Blends towards this frame's speed to even out jerky pointer moves: at dt 0.02 the new speed
    // weighs 0.2. The cap stops long frames from overshooting it.
    velocity_ = Vec2::Lerp(velocity_, (now - prevPosition_) / dt, std::min(1.0f, dt * 10));
  }
  // Updated outside drags too, so the first sample of a drag does not include earlier movement.
  prevPosition_ = c->transform().anchoredPosition;
  NotifyIfChanged();
}

}  // namespace engine
