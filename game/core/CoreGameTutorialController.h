#pragma once
// The first level's round (the core tutorial layer): the whole round of
// CoreGameController, plus an arrow and a hint bubble pointing at one cat, the
// board's last. That cat pulses and touches nothing (its collision circle has
// no radius) until the player first drags a cat, so a rope lying over it
// cannot be the crossing that keeps the board unsolved while the player is
// still learning to drag. The hint stays until the board is solved.
#include <cstddef>

#include "engine/core/math.h"
#include "game/core/CoreGameController.h"

class CoreGameTutorialController : public CoreGameController {
  ENGINE_COMPONENT(CoreGameTutorialController)
 public:
  ObjRef coreTutorialOverlay;
  ObjRef arrow;
  ObjRef ellipse;

  // The pointed cat's place on the board; -1: none.
  std::ptrdiff_t pointedCat = -1;

  void OnEnable() override;
  void OnDisable() override;
  void InitializeGame() override;
  void OnBeginDraggedCatDotHandler(engine::GameObject* cat);
  void OnGameFinish();

  // Where the arrow and the bubble go for a cat, all in design units of the
  // 720 × 1280 screen (positions are centres): the arrow just left of the cat
  // and raised by half its height, the bubble above the arrow sharing its left
  // edge, 15 units clear. Where that would leave the screen on the left the
  // pair is mirrored to the cat's right; where the bubble would reach into
  // the top bar (above `topLimit`) the pair hangs below instead.
  struct HintPlacement {
    engine::Vec2 arrow;
    engine::Vec2 ellipse;
    bool mirrored = false;  // arrow and bubble on the cat's right, arrow flipped
    bool below = false;     // arrow and bubble under the cat's centre, arrow flipped
  };
  static constexpr float kScreenWidth = 720;
  static constexpr float kTopLimit = 1040;  // the star total's lower edge
  static HintPlacement PlaceHint(engine::Vec2 cat, engine::Vec2 catSize, engine::Vec2 arrowSize,
                                 engine::Vec2 ellipseSize);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    CoreGameController::Describe(f);
    f("coreTutorialOverlay", &CoreGameTutorialController::coreTutorialOverlay);
    f("arrow", &CoreGameTutorialController::arrow);
    f("ellipse", &CoreGameTutorialController::ellipse);
  }

 private:
  void PointAt(engine::GameObject& cat);
  void KillTutorialListeners();
  bool tutorialListening_ = false;
};
