#pragma once
// Level 4's round (the timer tutorial layer): the whole round of
// CoreGameController, plus three steps that show how time costs the star with
// the cat, and then the time booster.
//
//   1. An intro card over a dimmed round, 2 s or until the player taps it.
//   2. The cat face leaves the card and flies into the last star mark of the
//      timer ("StarTier3"), shrinking to a tenth, in 0.5 s; the timer panel is
//      lifted above the dim.
//   3. That star takes its cat pictures, the time left falls to the middle of
//      the last two thresholds in 0.5 s, and the player is asked to use the
//      time booster: any touch then uses it. The booster sets the clock to
//      600 s, and the tutorial fades out once the timer's refill is over.
//
// The step reached is kept between showings: a showing left during step 1
// waits for a tap before step 2 the next time. Everything else starts afresh
// at every showing.
#include <memory>
#include <vector>

#include "engine/anim/animator.h"
#include "game/core/CoreGameController.h"

class TutorialController : public CoreGameController {
  ENGINE_COMPONENT(TutorialController)
 public:
  static constexpr float STEP_1_DURATION = 2.0f;
  static constexpr float CAT_FACE_ANIMATION_DURATION = 0.5f;
  static constexpr float TIMER_PROGRESS_ANIMATION_DURATION = 0.5f;
  // The clock after the booster: the level then goes on as any level.
  static constexpr float TIME_AFTER_BOOSTER = 600.0f;

  // Scene values.
  ObjRef overflow;  // the full-screen tappable dim over the round (Image + Button)
  ObjRef catFace;
  ObjRef useBoosterText;
  ObjRef arrow;
  SpriteRef boosterOverflow;  // the dim of the last step, lit around the time booster
  SpriteRef timerStarWithCatEnabled;
  SpriteRef timerStarWithCatDisabled;
  // Plays "TimerTutorial_Step1/2/3" and "TimerTutorial_FadeOut"; its object
  // is the tutorial's root, hidden when the tutorial has faded out.
  engine::Ref<engine::Animator> tutorialAnimator;

  // Progress, cleared at every showing; activeStep is kept.
  bool tutorialCompleted = false;
  bool readyToUse = false;
  bool alreadyClicked = false;
  int activeStep = 0;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void Step1();
  void Step2();
  void Step3();
  void OnBoosterTimerClick();
  void OnCoreGameTick();

  // Step 1 waits for a tap on the dim (the bot asks).
  bool WaitsForTap() const { return overflowListener_ != 0; }
  // The dim is still up over the round.
  bool TutorialShown() const;

  // The time the timer falls to: the mean of the last two thresholds (the
  // only one, or `timeLeft` itself when there is none).
  static float FallTarget(const std::vector<int>& thresholds, float timeLeft);
  // The star mark that wins the level's cat: the one of the highest threshold
  // (a cat comes only with every star). 0 when there is no threshold.
  static std::size_t CatStarIndex(const std::vector<int>& thresholds);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    CoreGameController::Describe(f);
    f("overflow", &TutorialController::overflow);
    f("catFace", &TutorialController::catFace);
    f("useBoosterText", &TutorialController::useBoosterText);
    f("arrow", &TutorialController::arrow);
    f("boosterOverflow", &TutorialController::boosterOverflow);
    f("timerStarWithCatEnabled", &TutorialController::timerStarWithCatEnabled);
    f("timerStarWithCatDisabled", &TutorialController::timerStarWithCatDisabled);
    f("tutorialAnimator", &TutorialController::tutorialAnimator);
  }

 private:
  // An object drawn above everything else for a while, and what it had before.
  struct Raised {
    ObjRef object;
    bool overrideSorting = false;
    int sortingOrder = 0;
    bool blocksRaycasts = true;
  };
  void ResetTutorialScene();
  void PlayState(const char* state);
  // Draws `object` above everything else (ordered by `order`) and lets touches
  // through it to the dim, which takes every touch while the tutorial is up.
  void Raise(engine::GameObject* object, int order);
  void LowerAll();
  void KillTutorialListeners();
  void RemoveOverflowTap();
  void LetGo();
  void FadeOut();
  engine::Routine CatFaceFlight();
  engine::Routine TimerFlight();
  engine::Routine WatchRefill();
  engine::Routine FinishFadeOut(float seconds);

  std::vector<Raised> raised_;
  SpriteRef overflowSprite_;
  engine::Vec2 catFaceHome_;
  engine::Vec2 catFaceScale_{1, 1};
  bool sceneCaptured_ = false;
  bool listening_ = false;
  bool waitingFirstTick_ = false;
  bool pressed_ = false;
  bool fadingOut_ = false;
  int overflowListener_ = 0;
};
