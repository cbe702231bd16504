#pragma once
// The common base of the eight result screens.
//
// A screen starts when its root is shown (OnEnable): it credits the level's
// gift boosters, takes the level prizes, binds the finishing buttons, shows
// the star total, then runs its scenario. A variant sets scoreDelta and calls
// the base OnEnable, and changes the scenario by overriding the virtual steps.
//
// The animated sequence (stars, paws arc, gift drop, rewards window and
// resource drops, cat into the shelter) is not built yet. Until it is, the
// scenario jumps straight to the final state, as a tap-to-skip would: the next
// button, or, on a screen with level prizes, the next button standing in for
// the rewards window's take button. Pressing it credits the prizes and clears
// the screen to its finishing buttons (or, on the screens that lead straight
// on, starts the next level).
#include <functional>
#include <map>
#include <optional>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/ui/text.h"
#include "game/data/JsonField.h"
#include "game/data/PrizeModel.h"

class VictoryScreen_Base : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_Base)
 public:
  // The first screen started in the live result layer.
  static inline engine::Ref<VictoryScreen_Base> Instance;

  // Scene objects; a screen may lack those it does not use, except mapButton.
  engine::Ref<engine::Text> scoreText;
  engine::Ref<engine::GameObject> reloadButton;
  engine::Ref<engine::GameObject> playButton;
  engine::Ref<engine::GameObject> nextButton;
  engine::Ref<engine::GameObject> mapButton;
  engine::Ref<engine::GameObject> shelter;  // the shelter button

  // The star total shown in scoreText.
  int score = 0;
  // Stars the counter climbs on this screen; with 2 or more, a skip may show
  // the rewards window. Set by the variant before the base start-up.
  int scoreDelta = 1;
  // The active level when the scenario started.
  int levelCompleted = 0;
  // The level prizes under keys 0, 1, ... in configured order.
  std::map<int, std::shared_ptr<PrizeModel>> rewards;
  // The level's gift boosters, or none.
  std::optional<RecordList<PrizeModel>> boosters;
  // The sequence has reached its final state; the buttons decide what follows.
  bool finalStateShown = false;
  bool havenIsFull = false;
  bool catPutInHaven = false;

  // Start-up: runs each time the screen's root is shown.
  void OnEnable() override;

  void Initialization();
  void CheckBoosters();
  // The scenario; the base form is the one-star screen's.
  virtual void StartScenario();
  // Jumps to the final state at once.
  void SkipAnimations();
  void ShowNextButton();
  void RewardsAnim();
  void TakeRewards();
  // Credits every level prize to the resources store; rewardsGiven after.
  void DropRewards();
  // Clears the screen once the player goes on; the base form leads to the
  // finishing buttons.
  virtual void RemoveUIElements();
  void ShowFinishControls();

  // Starts the given level from the result layer (the next-level switch):
  // at once, without the splash.
  static void ScreenManagerToCoreGame(int activeLevel);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("scoreText", &VictoryScreen_Base::scoreText);
    f("reloadButton", &VictoryScreen_Base::reloadButton);
    f("playButton", &VictoryScreen_Base::playButton);
    f("nextButton", &VictoryScreen_Base::nextButton);
    f("mapButton", &VictoryScreen_Base::mapButton);
    f("shelter", &VictoryScreen_Base::shelter);
    f.Message("StartScenario", &VictoryScreen_Base::StartScenario);
    f.Message("SkipAnimations", &VictoryScreen_Base::SkipAnimations);
    f.Message("ShowNextButton", &VictoryScreen_Base::ShowNextButton);
    f.Message("RewardsAnim", &VictoryScreen_Base::RewardsAnim);
    f.Message("TakeRewards", &VictoryScreen_Base::TakeRewards);
    f.Message("DropRewards", &VictoryScreen_Base::DropRewards);
    f.Message("RemoveUIElements", &VictoryScreen_Base::RemoveUIElements);
    f.Message("ShowFinishControls", &VictoryScreen_Base::ShowFinishControls);
  }

 protected:
  void ShowScore();
  // Replaces the click listeners of the button on `target` (or below it) by `action`.
  static void BindButton(const engine::Ref<engine::GameObject>& target, std::function<void()> action);
  static void Show(const engine::Ref<engine::GameObject>& target, bool visible = true);
  // Runs `step` on this screen if it still exists when the listener fires.
  std::function<void()> Step(void (VictoryScreen_Base::*step)());
};
