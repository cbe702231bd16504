#pragma once
// Turns a horizontal strip of screen-wide pages into a pager: the strip follows
// the finger while dragged, snaps to the next or previous page when the drag
// covered at least `percentThreshold` of the screen width, springs back
// otherwise, and gives a short elastic push at the first and the last page.
//
// It sits on the strip itself and moves the strip's own position in screen
// units (pixels); it knows the pages only by their count. The origin is the
// strip's home: where it rests with no offset from its anchors (page 1).
#include "engine/core/math.h"
#include "engine/input/pointer.h"
#include "engine/object/component.h"
#include "engine/time/routine.h"
#include "engine/ui/ui_event.h"

class PageSwiper : public engine::Behaviour, public engine::IDragHandler, public engine::IEndDragHandler {
  ENGINE_COMPONENT(PageSwiper)
 public:
  // Settings.
  float percentThreshold = 0.2f;  // share of the screen width a drag must cover to turn the page
  float easing = 0.5f;            // seconds of a snap
  float differenceLockLimit = 50;  // screen units of the elastic push at an edge
  int totalPages = 1;
  bool autoCalculateTotalPages = false;  // take totalPages from the strip's child count

  // State.
  engine::Vec2 panelLocation;  // the strip's resting place on the current page (screen units)
  int currentPage = 1;         // 1-based

  // Raised after a drag turned the page: +1 forward (the finger moved left), -1 back.
  engine::UIEvent<int> onPageChanged;

  void Start() override { Reinitialize(); }

  // Records the strip's position as its resting place and, with
  // autoCalculateTotalPages, counts the pages. Call again after the pages changed.
  virtual void Reinitialize();
  void OnDrag(engine::PointerEventData& data) override;
  void OnEndDrag(engine::PointerEventData& data) override;
  // Jumps, without animation, pageNum - 1 screen widths left of the current
  // resting place (page pageNum when called from page 1).
  virtual void OpenPage(int pageNum);
  // Back to the origin and page 1.
  virtual void ResetPages();
  // Moves the strip from start to end over `seconds` on a smooth-step curve,
  // one step per frame; the last position written is exactly `end`.
  engine::Routine SmoothMove(engine::Vec2 startpos, engine::Vec2 endpos, float seconds);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("percentThreshold", &PageSwiper::percentThreshold);
    f("easing", &PageSwiper::easing);
    f("differenceLockLimit", &PageSwiper::differenceLockLimit);
    f("totalPages", &PageSwiper::totalPages);
    f("autoCalculateTotalPages", &PageSwiper::autoCalculateTotalPages);
  }

 private:
  // One slide at a time: a new slide, or the finger, stops the one running.
  void Slide(engine::Vec2 endpos, float seconds);
  void StopSlide();
  engine::Coroutine slide_;
  engine::Vec2 Position() const;
  void SetPosition(engine::Vec2 p);
};
