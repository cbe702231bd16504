#pragma once
// A scroll view: the content object moves inside the viewport (by default the
// scroll view's own object) when dragged or scrolled with the wheel, and keeps
// gliding after release, slowing down by decelerationRate.
//
// The object needs a raycast target (an Image) to catch drags on empty parts;
// drags that start on buttons inside the content reach it too, since buttons do
// not handle drags, and a drag cancels the button's click.
//
// Conventions:
// - The content moves by its anchoredPosition, in the units of its parent
//   (design units when its parent, usually the viewport, is not scaled): the
//   point of the content under the finger stays under the finger.
// - normalizedPosition: x is 0 with the content's left edge at the viewport's
//   left edge and 1 with its right edge at the viewport's right edge; y is 0
//   with the bottom edges together and 1 with the top edges together. Content
//   smaller than the viewport on an axis reads 0 there and cannot scroll on it.
// - Mouse wheel: wheel up shows what lies above (the content moves down) and
//   wheel right what lies to the right; a view that scrolls only sideways takes
//   the vertical wheel too, wheel down going right. scrollSensitivity is in
//   content units per wheel notch.
// - onValueChanged carries normalizedPosition and is raised whenever the
//   content's position or size or the viewport's size changes: at once for the
//   view's own moves, and in LateUpdate for moves made by other code.
#include <optional>

#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/ui_event.h"

namespace engine {

class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  ENGINE_COMPONENT(ScrollRect)
 public:
  // Clamped stops the content at its edges; Elastic lets it be pulled past them
  // with growing resistance and springs back (in `elasticity` seconds) after
  // release; Unrestricted has no edges.
  enum class MovementType { Unrestricted = 0, Elastic = 1, Clamped = 2 };

  Ref<GameObject> content;
  Ref<GameObject> viewport;  // unset: this object
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float elasticity = 0.1f;
  bool inertia = true;
  // The fraction of the glide speed left after one second.
  float decelerationRate = 0.135f;
  float scrollSensitivity = 40;
  UIEvent<Vec2> onValueChanged;

  Vec2 normalizedPosition() const;
  // Moves the content to the position (each axis clamped to 0..1) and stops any glide.
  void SetNormalizedPosition(Vec2 p) { SetNormalized(p, true, true); }
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x) { SetNormalized({x, 0}, true, false); }
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y) { SetNormalized({0, y}, false, true); }

  // Content units per second; zero when at rest.
  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = {}; }
  bool dragging() const { return dragging_; }

  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;

  template <class Self>
  static void Describe(Fields<Self>& f) {
    f("content", &ScrollRect::content);
    f("viewport", &ScrollRect::viewport);
    f("horizontal", &ScrollRect::horizontal);
    f("vertical", &ScrollRect::vertical);
    f("movementType", &ScrollRect::movementType);
    f("elasticity", &ScrollRect::elasticity);
    f("inertia", &ScrollRect::inertia);
    f("decelerationRate", &ScrollRect::decelerationRate);
    f("scrollSensitivity", &ScrollRect::scrollSensitivity);
  }

 private:
  // Rectangles in the content's parent space, where anchoredPosition moves.
  struct Bounds {
    Vec2 min, max;
    Vec2 size() const { return max - min; }
    bool operator==(const Bounds&) const = default;
  };
  struct State {
    Vec2 position;
    Bounds content, view;
    bool operator==(const State&) const = default;
  };
  GameObject& ViewportObject() const;
  // Lays the content out when its layout changed, so that its size is current.
  void EnsureLayout() const;
  bool ComputeBounds(Bounds& view, Bounds& content) const;
  // How far the content must move to keep the view covered after moving by `delta`.
  Vec2 EdgeOffset(Vec2 delta) const;
  Vec2 ParentPoint(Vec2 screen) const;
  void SetContentPosition(Vec2 p);
  void SetNormalized(Vec2 value, bool x, bool y);
  std::optional<State> CurrentState() const;
  void EnsureBaseline();
  void NotifyIfChanged();

  Vec2 velocity_;
  bool dragging_ = false;
  Vec2 pointerStart_, contentStart_;
  Vec2 prevPosition_;  // the content's position at the last LateUpdate, for the drag speed
  std::optional<State> reported_;
};

}  // namespace engine
