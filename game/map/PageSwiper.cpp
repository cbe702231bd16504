/*
 * Drags, snaps and page jumps all measure from panelLocation, the resting place of the current
 * page, while the strip itself may be elsewhere. OnDrag offsets the strip from there by the
 * finger's travel, and OnEndDrag picks the new resting place and slides to it. A slide starts from
 * the strip's actual position, so it takes over without a jump.
 */
#include "game/map/PageSwiper.h"

#include <algorithm>
#include <cmath>

#include "engine/object/game_object.h"
#include "engine/runtime.h"
#include "engine/time/tween.h"

namespace {
float SmoothStep(float t) {
  // Slow at both ends: 0.25 of the time covers about 0.16 of the way, 0.5 covers half.
  const float u = std::clamp(t, 0.0f, 1.0f);
  return 3 * u * u - 2 * u * u * u;
}
}  // namespace

engine::Vec2 PageSwiper::Position() const { return transform().position(); }
void PageSwiper::SetPosition(engine::Vec2 p) { transform().SetPosition(p); }

void PageSwiper::Reinitialize() {
  panelLocation = Position();
  if (autoCalculateTotalPages) totalPages = static_cast<int>(gameObject().childCount());
}

void PageSwiper::OnDrag(engine::PointerEventData& data) {
  // The finger has the strip: a slide still running would overwrite it.
  StopSlide();
  const float w = static_cast<float>(engine::Screen::width());
  const float d = data.pressPosition.x - data.position.x;
  const float f = w > 0 ? d / w : 0;
  if ((f > 0 && currentPage < totalPages) || (f < 0 && currentPage > 1)) {
    SetPosition(panelLocation - engine::Vec2{d, 0});
    return;
  }
  // At an edge (or no movement): a short elastic push in the finger's direction.
  const float e = d > 0 ? differenceLockLimit : -differenceLockLimit;
  Slide(panelLocation - engine::Vec2{e, 0}, easing * 0.5f);
}

void PageSwiper::OnEndDrag(engine::PointerEventData& data) {
  const float w = static_cast<float>(engine::Screen::width());
  const float d = data.pressPosition.x - data.position.x;
  const float f = w > 0 ? d / w : 0;
  // With the default threshold on a screen 1000 wide, a drag of 150 gives 0.15 and springs back,
  // while one of 250 turns the page if there is one on that side.
  if (std::fabs(f) < percentThreshold) {
    Slide(panelLocation, easing);
    return;
  }
  engine::Vec2 target = panelLocation;
  int turned = 0;
  if (f > 0 && currentPage < totalPages) {
    ++currentPage;
    target += engine::Vec2{-w, 0};
    turned = 1;
  } else if (f < 0 && currentPage >= 2) {
    --currentPage;
    target += engine::Vec2{w, 0};
    turned = -1;
  }
  Slide(target, easing);
  panelLocation = target;
  // Raised after currentPage and panelLocation are updated, while the slide may still be running.
  if (turned != 0) onPageChanged.Invoke(turned);
}

void PageSwiper::OpenPage(int pageNum) {
  const float w = static_cast<float>(engine::Screen::width());
  SetPosition(panelLocation - engine::Vec2{w * static_cast<float>(pageNum - 1), 0});
  panelLocation = Position();
  currentPage = pageNum;
}

void PageSwiper::ResetPages() {
  transform().anchoredPosition = {0, 0};
  panelLocation = Position();
  currentPage = 1;
}

void PageSwiper::Slide(engine::Vec2 endpos, float seconds) {
  StopSlide();
  slide_ = StartCoroutine(SmoothMove(Position(), endpos, seconds));
}

void PageSwiper::StopSlide() {
  if (slide_.IsRunning()) StopCoroutine(slide_);
  slide_ = {};
}

engine::Routine PageSwiper::SmoothMove(engine::Vec2 startpos, engine::Vec2 endpos, float seconds) {
  auto move = engine::Tween(
      seconds, [this, startpos, endpos](float p) { SetPosition(startpos + (endpos - startpos) * p); }, &SmoothStep);
  co_await move;
}
