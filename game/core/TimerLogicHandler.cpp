/*
 * Keeps the round's countdown and shows it as a shrinking bar and a row of stars.
 * InitializeGameTimer loads the level's capacity and thresholds, and each tick then lowers
 * timeLeft, from which the bar, the star pictures and the star count are all derived. The time
 * booster refills timeLeft and pauses the countdown until its animation ends. The second class
 * here shows the player's star points.
 */
#include "game/core/TimerLogicHandler.h"

#include <algorithm>

#include "game/common/GameEventsManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserBoostersContainer.h"
#include "game/i18n/TextKeys.h"

// Members are initialised in declaration order, so definition must stay declared ahead of the
// thresholds and the capacity, which read from it; the parameter itself has been moved from by
// then.
TimerLogicHandler::TimerLogicHandler(UserBoostersContainer& boosters, Definition definitionGiven)
    : definition(std::move(definitionGiven)),
      timerStarsDisablingConfig(definition.timerStarsDisablingConfig),
      timerCapacity(definition.timerCapacity),
      boosters_(boosters) {
  Instance = this;
}

TimerLogicHandler::~TimerLogicHandler() {
  KillListeners();
  // A newer timer may already have taken Instance, and destroying the old one must not clear it.
  if (Instance == this) Instance = nullptr;
}

TimerSetup TimerSetupFor(const LevelModel* level, const TimerSetup& sceneDefaults) {
  if (!level) return sceneDefaults;
  return TimerSetup{level->time_capacity, static_cast<float>(level->time_capacity), level->time_limit_config};
}

// Without a level, the current capacity, time and thresholds go in as defaults and come back
// unchanged. The pause flag is set directly, so no pause change is raised here.
void TimerLogicHandler::InitializeGameTimer(const LevelModel* level) {
  isPaused = false;
  if (definition.bonusTimeText) definition.bonusTimeText->gameObject().SetActive(false);
  if (definition.timerFillImage) definition.timerFillImage->SetFillAmount(1);
  const TimerSetup setup = TimerSetupFor(level, TimerSetup{timerCapacity, timeLeft, timerStarsDisablingConfig});
  timerCapacity = setup.capacity;
  timeLeft = setup.timeLeft;
  timerStarsDisablingConfig = setup.starThresholds;
  // Needs the new capacity and thresholds, so it runs after they are set.
  SetStarsPositions();
  if (definition.timerAnimationObject) definition.timerAnimationObject->SetActive(false);
}

// Puts each star where the bar's end will be when that star is lost. With a bar 300 wide, a
// capacity of 60 and a threshold of 20, the star stands 100 from the left edge. A capacity of zero
// or less returns early, as it would be the divisor.
void TimerLogicHandler::SetStarsPositions() {
  if (!definition.timerFillImage || timerCapacity <= 0) return;
  const engine::RectTransform& bar = definition.timerFillImage->transform();
  const engine::Rect r = bar.rect();
  const engine::Affine toWorld = bar.LocalToWorld();
  for (std::size_t i = 0; i < definition.timerStarsImages.size() && i < timerStarsDisablingConfig.size(); ++i) {
    engine::Image* star = definition.timerStarsImages[i].get();
    if (!star) continue;
    // Where the bar ends when exactly the threshold is left.
    float along =
        r.width / static_cast<float>(timerCapacity) * static_cast<float>(std::max(timerStarsDisablingConfig[i], 0));
    // Goes through world space because a star need not share the bar's parent.
    engine::Vec2 target = toWorld.Apply({r.x + along, 0});
    engine::Vec2 at = star->transform().position();
    // Move along the bar's horizontal only: keep the star's own height.
    engine::Vec2 local =
        star->gameObject().parent() ? star->gameObject().parent()->transform().WorldToLocal().Apply(target) : target;
    engine::Vec2 current =
        star->gameObject().parent() ? star->gameObject().parent()->transform().WorldToLocal().Apply(at) : at;
    star->transform().SetLocalPosition({local.x, current.y});
  }
}

void TimerLogicHandler::InitializeListeners() {
  KillListeners();
  GameEventsManager::OnCoreGameTimerTick.Subscribe(this, &TimerLogicHandler::OnTimerTickHandler);
  GameEventsManager::OnBoosterTimerClick.Subscribe(this, &TimerLogicHandler::OnBoosterTimerClickHandler);
  if (definition.timerPauseButton) {
    // Clears everything bound to the pause button, so any other listener it needs must be added
    // after this call.
    definition.timerPauseButton->onClick.RemoveAllListeners();
    pauseListener_ = definition.timerPauseButton->onClick.AddListener([this] { SetPause(!isPaused); });
  }
}

void TimerLogicHandler::KillListeners() {
  GameEventsManager::OnCoreGameTimerTick.Unsubscribe(this, &TimerLogicHandler::OnTimerTickHandler);
  GameEventsManager::OnBoosterTimerClick.Unsubscribe(this, &TimerLogicHandler::OnBoosterTimerClickHandler);
  if (definition.timerPauseButton && pauseListener_) definition.timerPauseButton->onClick.RemoveListener(pauseListener_);
  pauseListener_ = 0;
}

// Pausing is always accepted, while unpausing is refused as long as holdsPause says so; a refusal
// raises no event.
void TimerLogicHandler::SetPause(bool isPausedToSet) {
  if (!isPausedToSet && definition.holdsPause && definition.holdsPause()) return;
  isPaused = isPausedToSet;
  GameEventsManager::OnTimerPauseChange.Raise();
}

// A star counts while timeLeft is at or above its threshold: with 40, 20 and 10, a timeLeft of 25
// gives 2, and exactly 20 still gives 2.
int TimerLogicHandler::GetCurStarsCount() const {
  return static_cast<int>(std::count_if(timerStarsDisablingConfig.begin(), timerStarsDisablingConfig.end(),
                                        [this](int t) { return timeLeft >= static_cast<float>(t); }));
}

// Uses the same comparison as GetCurStarsCount, so pictures and count agree. Star, threshold and
// sprite are matched by index.
void TimerLogicHandler::SetStarsAvailability() {
  for (std::size_t i = 0; i < timerStarsDisablingConfig.size() && i < definition.timerStarsImages.size(); ++i) {
    engine::Image* star = definition.timerStarsImages[i].get();
    if (!star) continue;
    const auto& sprites =
        timeLeft >= static_cast<float>(timerStarsDisablingConfig[i]) ? definition.defaultStarsSprites : definition.starDisableSprite;
    if (i < sprites.size()) star->sprite = sprites[i];
  }
}

void TimerLogicHandler::UpdateFill() {
  if (!definition.timerFillImage) return;
  // 15 left of 60 fills 0.25 of the bar; the capacity check avoids dividing by zero.
  definition.timerFillImage->SetFillAmount(timeLeft >= static_cast<float>(timerCapacity) || timerCapacity <= 0
                                    ? 1.0f
                                    : timeLeft / static_cast<float>(timerCapacity));
}

void TimerLogicHandler::OnTimerTickHandler() {
  if (isPaused || heldByTutorial) return;
  // Not clamped: timeLeft runs on below zero, where a threshold of 0 is lost as well.
  timeLeft -= TIMER_FREQUENCY;
  UpdateFill();
  SetStarsAvailability();
}

void TimerLogicHandler::OnBoosterTimerClickHandler() {
  timeLeft = static_cast<float>(timerCapacity);
  SetStarsAvailability();
  if (definition.timerAnimationObject) {
    // Switched off first so that the object is enabled afresh even if an earlier refill left it
    // active.
    definition.timerAnimationObject->SetActive(false);
    definition.timerAnimationObject->SetActive(true);
  }
  // Raised before the pause below, because a paused timer ignores ticks. If it is running and
  // subscribed, its own handler redraws the bar and takes one step off the full time.
  GameEventsManager::OnCoreGameTimerTick.Raise();
  if (definition.bonusTimeText) {
    definition.bonusTimeText->SetKey("round.bonus_time", {engine::TextArg::Number("seconds", timerCapacity)});
    definition.bonusTimeText->gameObject().SetActive(true);
  }
  SetPause(true);
  if (definition.timerObject) definition.timerObject->SetActive(false);
  // A gift spares the player's stock for one refill only; the flag is cleared right after.
  if (!nextRefillIsGift) boosters_.ChangeBoosterCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME, -1);
  nextRefillIsGift = false;
}

void TimerLogicHandler::OnTimerAnimationEnd() {
  if (definition.timerObject) definition.timerObject->SetActive(true);
  // Goes through SetPause, so the countdown stays paused if holdsPause still objects when the
  // animation ends.
  SetPause(false);
}

void PlayerStarsPointsLogicHandler::SetUserStarsCount(int starsCount) {
  SetNumberText(playerStarsPointsCountText.get(), starsCount);
}

// Does not drop an earlier subscription first, as the timer's version does, so pair it with
// KillListeners.
void PlayerStarsPointsLogicHandler::InitializeListeners() {
  GameEventsManager::OnUserStarPointsChange.Subscribe(this,
                                                      &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}

void PlayerStarsPointsLogicHandler::KillListeners() {
  GameEventsManager::OnUserStarPointsChange.Unsubscribe(this,
                                                        &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}
