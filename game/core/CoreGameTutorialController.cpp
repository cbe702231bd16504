/*
 * Lays a hint over the ordinary round. InitializeGame picks the last cat dot, makes it pulse,
 * keeps it from touching ropes and has PlaceHint work out where the arrow and bubble go.
 * pointedCat carries that choice to the drag handler, which gives the cat its touch back; the
 * solved board then hides the overlay.
 */
#include "game/core/CoreGameTutorialController.h"

#include "engine/anim/animator.h"
#include "game/common/Events.h"
#include "game/common/GameEventsManager.h"
#include "game/common/StatisticIncrement.h"
#include "game/core/DragNDropTriggers.h"
#include "game/core/RopeHandler.h"

using engine::GameObject;
using engine::Vec2;

namespace {

// The drag channel also reports the cut booster, so the tag tells the two apart; lower-casing lets
// "CatDot" match too.
bool IsCatDot(const GameObject* o) { return o && LowerTag(o->tag()) == RopeHandler::TAG_CAT_DOT; }

void PlayState(GameObject* o, const char* state) {
  if (!o) return;
  if (auto* anim = o->GetComponent<engine::Animator>())
    if (anim->HasState(state)) anim->Play(state);
}

}  // namespace

void CoreGameTutorialController::OnEnable() {
  CoreGameController::OnEnable();
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_CORE_TUTORIAL_LOADED, 1);
}

void CoreGameTutorialController::OnDisable() {
  CoreGameController::OnDisable();
  KillTutorialListeners();
}

// The early returns come after the subscriptions, so a board without cats still gets its overlay
// hidden at the finish.
void CoreGameTutorialController::InitializeGame() {
  CoreGameController::InitializeGame();
  // Registered after the board's own handlers and before the round's, so the
  // hint goes once the board has freed its cats and before the result starts.
  KillTutorialListeners();
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(this, &CoreGameTutorialController::OnGameFinish);
  DragNDropFunctional::DragNDropTriggers::OnBeginDraggedObject.Subscribe(
      this, &CoreGameTutorialController::OnBeginDraggedCatDotHandler);
  tutorialListening_ = true;

  // Reset before the early returns, so that an index from an earlier round cannot outlive its
  // board.
  pointedCat = -1;
  if (!board() || board()->catDots().empty()) return;
  GameObject* cat = board()->catDots().back().get();
  if (!cat) return;
  pointedCat = static_cast<std::ptrdiff_t>(board()->catDots().size() - 1);
  board()->SetCatClear(static_cast<std::size_t>(pointedCat), true);  // touches nothing until the first drag
  PlayState(cat, "CoreGame_Cat_Scale");
  PointAt(*cat);
}

// The flag makes repeated calls harmless: both InitializeGame and OnDisable come here.
void CoreGameTutorialController::KillTutorialListeners() {
  if (!tutorialListening_) return;
  GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(this, &CoreGameTutorialController::OnGameFinish);
  DragNDropFunctional::DragNDropTriggers::OnBeginDraggedObject.Unsubscribe(
      this, &CoreGameTutorialController::OnBeginDraggedCatDotHandler);
  tutorialListening_ = false;
}

// For a cat at (360, 600) sized 100 × 100, an arrow of 80 × 120 and a bubble of 300 × 160, the
// arrow goes to (270, 660) and the bubble to (380, 815), both with their left edge at 230. With
// the cat at y 850 the bubble's top would be 1145, past 1040, so the arrow drops to y 790 and the
// bubble to 635.
CoreGameTutorialController::HintPlacement CoreGameTutorialController::PlaceHint(Vec2 cat, Vec2 catSize, Vec2 arrowSize,
                                                                                Vec2 ellipseSize) {
  auto place = [&](bool mirrored, bool below) {
    const float side = mirrored ? 1.0f : -1.0f;
    const float up = below ? -1.0f : 1.0f;
    HintPlacement h;
    h.mirrored = mirrored;
    h.below = below;
    h.arrow = cat + Vec2{side * (catSize.x + arrowSize.x) * 0.5f, up * arrowSize.y * 0.5f};
    h.ellipse =
        h.arrow + Vec2{-side * (ellipseSize.x - arrowSize.x) * 0.5f, up * ((arrowSize.y + ellipseSize.y) * 0.5f + 15)};
    return h;
  };
  // The bubble shares the arrow's outer edge, so the arrow's edge is the pair's.
  HintPlacement h = place(false, false);
  const bool offLeft = h.arrow.x - arrowSize.x * 0.5f < 0;
  // If the arrow fits on neither side, the pair stays on the left.
  const bool fitsRight = cat.x + catSize.x * 0.5f + arrowSize.x <= kScreenWidth;
  const bool mirrored = offLeft && fitsRight;
  h = place(mirrored, false);
  if (h.ellipse.y + ellipseSize.y * 0.5f > kTopLimit) h = place(mirrored, true);
  return h;
}

void CoreGameTutorialController::PointAt(GameObject& cat) {
  GameObject* a = arrow.get();
  GameObject* e = ellipse.get();
  if (GameObject* overlay = coreTutorialOverlay.get()) overlay->SetActive(true);
  if (!a || !e) return;
  // The cat's place in the board's space, which the hint's parent shares
  // (both stretch over the design screen with their origin at the lower left).
  const HintPlacement h =
      PlaceHint(cat.transform().localPosition(), cat.transform().size(), a->transform().size(), e->transform().size());
  a->transform().SetLocalPosition(h.arrow);
  e->transform().SetLocalPosition(h.ellipse);
  // The sign comes from the placement and the size from the absolute value, so a flip left by an
  // earlier round is undone and the scene's scale is kept.
  Vec2& s = a->transform().localScale;
  s.x = (h.mirrored ? -1.0f : 1.0f) * std::abs(s.x);
  s.y = (h.below ? -1.0f : 1.0f) * std::abs(s.y);
}

void CoreGameTutorialController::OnBeginDraggedCatDotHandler(GameObject* cat) {
  if (!IsCatDot(cat)) return;
  // Dragging any cat dot releases the pointed one; -1 then keeps later drags from doing it again.
  if (pointedCat >= 0 && board()) board()->SetCatClear(static_cast<std::size_t>(pointedCat), false);
  pointedCat = -1;
  PlayState(cat, "Idle");
}

void CoreGameTutorialController::OnGameFinish() {
  if (GameObject* overlay = coreTutorialOverlay.get()) overlay->SetActive(false);
}
