#pragma once
// The two boosters of a round: the cut booster, dragged from its button onto
// a rope, removes that rope; the time booster refills the timer. Each button
// carries a badge with the player's count; with none left, a rewarded ad
// pays one.
#include <functional>
#include <memory>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/time/routine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

class UserBoostersContainer;
class UserCoreProgressContainer;

class BoostersLogicHandler {
 public:
  bool isLockBooster = false;
  bool cutRopeDragginActive = false;

  // What the round gives its boosters: the scene's buttons, badges, pictures
  // and the cut effect, the design screen's size the effect is placed in, and
  // the question whether the board is solved.
  struct Definition {
    std::vector<std::shared_ptr<engine::Sprite>> boosterCutRopeSprites;  // 0 at rest, 1 while dragged
    engine::Ref<engine::Image> boosterCutRopeBackgroundImage;
    engine::Ref<engine::GameObject> CutEffect;
    engine::Ref<engine::Button> boosterTimerButton;
    engine::Ref<engine::GameObject> boosterCutRopeTooltip;
    engine::Ref<engine::GameObject> boosterCutRopeButton;
    engine::Ref<engine::Text> boosterRopeCount;
    engine::Ref<engine::Text> boosterTimeCount;
    std::shared_ptr<engine::Sprite> boosterNormalSprite;
    std::shared_ptr<engine::Sprite> boosterAdsSprite;
    float screenWidth = 720;
    float screenHeight = 1280;
    // Whether the round's board is solved: no booster works any more.
    std::function<bool()> roundFinished;
  };
  Definition definition;

  // `boosters` holds the player's counts; `progress` says the highest level
  // (level 4 gives its time booster whatever the count).
  BoostersLogicHandler(UserBoostersContainer& boosters, UserCoreProgressContainer& progress, Definition definition);
  ~BoostersLogicHandler();
  BoostersLogicHandler(const BoostersLogicHandler&) = delete;
  BoostersLogicHandler& operator=(const BoostersLogicHandler&) = delete;

  void InitializeListeners();
  void KillListeners();
  void InitializeCounter();
  bool GetCutRopeDragging() const { return cutRopeDragginActive; }

  // Badges.
  void OnBoosterChanged(int id, int count);
  // The cut booster.
  void OnBoosterPointerDown(engine::GameObject* boosterCutRope);
  void OnBeginDraggedBoosterCutRopeHandler(engine::GameObject* boosterCutRope);
  void DraggedTestAction(engine::GameObject* boosterCutRope, engine::GameObject* rope);
  void OnBoosterDroppedOnRope(engine::GameObject* booster, engine::GameObject* rope);
  void OnFinishDraggedBoosterCutRopeHandler(engine::GameObject* boosterCutRope);
  // The hint on a tap of the cut booster's button.
  void ShowTooltip();
  // The time booster.
  void OnBoosterTimerClickButtonHandler();

  // The running ad requests, for tests.
  bool AdRequestUnderWay() const { return isLockBooster; }

 private:
  bool RoundFinished() const { return definition.roundFinished && definition.roundFinished(); }
  // Shows a rewarded ad and waits until it closes; true when it paid.
  engine::Task<bool> ShowRewardedAndWait();
  // Asks for an ad for booster `id`; a paid one is credited (and the time
  // booster used at once). Holds the lock while under way.
  engine::Task<void> BoosterAd(int id);
  int Count(int id) const;
  UserBoostersContainer& boosters_;
  UserCoreProgressContainer& progress_;
  int timerListener_ = 0;
  bool listening_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// An animation event inside the cut effect: hides the effect when the cut ends.
#include "engine/object/component.h"
class CutAnimationEvents : public engine::Behaviour {
  ENGINE_COMPONENT(CutAnimationEvents)
 public:
  void Cut();
  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("Cut", &CutAnimationEvents::Cut);
  }
};
