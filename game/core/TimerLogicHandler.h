#pragma once
// The round's countdown: the time left, shown as a filling bar with star marks
// at the thresholds; each star is lit while its threshold is still reached.
// The round controller ticks it every 0.05 s and reads the stars at the end.
#include <functional>
#include <memory>
#include <vector>

#include "engine/object/game_object.h"
#include "engine/res/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

struct LevelModel;
class UserBoostersContainer;

// What a round's timer starts with: the bar's capacity, the time left and the
// star thresholds (seconds left that keep each star).
struct TimerSetup {
  int capacity = 60;
  float timeLeft = 0;
  std::vector<int> starThresholds;
  bool operator==(const TimerSetup&) const = default;
};

// The set-up of a level's timer: the level record's time when there is one,
// else the scene's defaults with no time left.
TimerSetup TimerSetupFor(const LevelModel* level, const TimerSetup& sceneDefaults);

// What the round gives its timer: the scene's pieces of the bar and its
// defaults (used when a level has no record of its own).
struct TimerDefinition {
  engine::Ref<engine::GameObject> timerObject;
  engine::Ref<engine::GameObject> timerAnimationObject;
  std::vector<engine::Ref<engine::Image>> timerStarsImages;
  std::vector<std::shared_ptr<engine::Sprite>> defaultStarsSprites;
  std::vector<int> timerStarsDisablingConfig;
  engine::Ref<engine::Button> timerPauseButton;
  int timerCapacity = 60;
  engine::Ref<engine::Image> timerFillImage;
  std::vector<std::shared_ptr<engine::Sprite>> starDisableSprite;
  engine::Ref<engine::Text> bonusTimeText;
  std::function<bool()> holdsPause;
};

class TimerLogicHandler {
 public:
  static inline TimerLogicHandler* Instance = nullptr;  // the most recently created timer
  static constexpr float TIMER_FREQUENCY = 0.05f;

  using Definition = TimerDefinition;
  // The scene's pieces of the bar as the round gave them (`holdsPause`:
  // whoever may keep the timer paused against an unpause, the round's pause
  // popup while it is shown; an unpause is refused while it answers true).
  Definition definition;
  // The level's set-up: the bar's capacity and the star thresholds (the
  // definition's defaults until a level is given).
  std::vector<int> timerStarsDisablingConfig;
  int timerCapacity = 60;
  float timeLeft = 0;
  bool isPaused = false;
  // Set by the timer tutorial around its own press: that refill uses no booster.
  bool nextRefillIsGift = false;
  // Set by the timer tutorial while it waits for the booster: no tick counts,
  // whether or not the timer is paused.
  bool heldByTutorial = false;

  // `boosters` is the store a refill spends its booster from.
  explicit TimerLogicHandler(UserBoostersContainer& boosters, Definition definition = {});
  ~TimerLogicHandler();
  TimerLogicHandler(const TimerLogicHandler&) = delete;
  TimerLogicHandler& operator=(const TimerLogicHandler&) = delete;

  // Starts the timer on the set-up of the level it is given (none: the
  // scene's defaults the round copied in, with no time left).
  void InitializeGameTimer(const LevelModel* level);
  void InitializeListeners();
  void KillListeners();
  void SetPause(bool isPausedToSet);
  void Unpause() { SetPause(false); }
  bool IsTimerPaused() const { return isPaused; }
  float GetTimeLeft() const { return timeLeft; }
  void SetTimeLeft(float timeToSet) { timeLeft = timeToSet; }
  int GetCurStarsCount() const;
  void SetStarsAvailability();
  void OnTimerTickHandler();
  void OnBoosterTimerClickHandler();
  void OnTimerAnimationEnd();
  // The bar shows the time left (full at or above the capacity). The ticks
  // keep it up to date; the timer tutorial, which moves the time left while
  // the timer is paused, refreshes it itself.
  void UpdateFill();

 private:
  void SetStarsPositions();
  UserBoostersContainer& boosters_;
  int pauseListener_ = 0;
};

// The star total shown during a level.
class PlayerStarsPointsLogicHandler {
 public:
  engine::Ref<engine::Text> playerStarsPointsCountText;
  void SetUserStarsCount(int starsCount);
  void InitializeListeners();
  void KillListeners();
  void OnUserStarPointsChangeHandler() {}
};
