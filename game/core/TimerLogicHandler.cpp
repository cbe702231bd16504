#include "game/core/TimerLogicHandler.h"

#include <algorithm>

#include "game/app/GameEventsManager.h"
#include "game/app/PausePopupController.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"

TimerLogicHandler::~TimerLogicHandler() {
  KillListeners();
  if (Instance == this) Instance = nullptr;
}

void TimerLogicHandler::InitializeGameTimer() {
  isPaused = false;
  if (bonusTimeText) bonusTimeText->gameObject().SetActive(false);
  if (timerFillImage) timerFillImage->SetFillAmount(1);
  auto level = ConfigLevelsContainer::Instance().GetLevelConfigById(UserCoreProgressContainer::Instance().GetActiveLevel());
  if (level) {
    timerCapacity = level->time_capacity;
    timeLeft = static_cast<float>(level->time_capacity);
    timerStarsDisablingConfig = level->time_limit_config;
  }
  SetStarsPositions();
  if (timerAnimationObject) timerAnimationObject->SetActive(false);
}

void TimerLogicHandler::SetStarsPositions() {
  if (!timerFillImage || timerCapacity <= 0) return;
  const engine::RectTransform& bar = timerFillImage->transform();
  const engine::Rect r = bar.rect();
  const engine::Affine toWorld = bar.LocalToWorld();
  for (std::size_t i = 0; i < timerStarsImages.size() && i < timerStarsDisablingConfig.size(); ++i) {
    engine::Image* star = timerStarsImages[i].get();
    if (!star) continue;
    // Where the bar ends when exactly the threshold is left.
    float along = r.width / static_cast<float>(timerCapacity) * static_cast<float>(std::max(timerStarsDisablingConfig[i], 0));
    engine::Vec2 target = toWorld.Apply({r.x + along, 0});
    engine::Vec2 at = star->transform().position();
    // Move along the bar's horizontal only: keep the star's own height.
    engine::Vec2 local = star->gameObject().parent() ? star->gameObject().parent()->transform().WorldToLocal().Apply(target)
                                                     : target;
    engine::Vec2 current = star->gameObject().parent() ? star->gameObject().parent()->transform().WorldToLocal().Apply(at) : at;
    star->transform().SetLocalPosition({local.x, current.y});
  }
}

void TimerLogicHandler::InitializeListeners() {
  KillListeners();
  GameEventsManager::OnCoreGameTimerTick.Subscribe(this, &TimerLogicHandler::OnTimerTickHandler);
  GameEventsManager::OnBoosterTimerClick.Subscribe(this, &TimerLogicHandler::OnBoosterTimerClickHandler);
  if (timerPauseButton) {
    timerPauseButton->onClick.RemoveAllListeners();
    pauseListener_ = timerPauseButton->onClick.AddListener([this] { SetPause(!isPaused); });
  }
}

void TimerLogicHandler::KillListeners() {
  GameEventsManager::OnCoreGameTimerTick.Unsubscribe(this, &TimerLogicHandler::OnTimerTickHandler);
  GameEventsManager::OnBoosterTimerClick.Unsubscribe(this, &TimerLogicHandler::OnBoosterTimerClickHandler);
  if (timerPauseButton && pauseListener_) timerPauseButton->onClick.RemoveListener(pauseListener_);
  pauseListener_ = 0;
}

void TimerLogicHandler::SetPause(bool isPausedToSet) {
  PausePopupController* popup = PausePopupController::Instance.get();
  if (!isPausedToSet && popup && popup->IsShown()) return;
  isPaused = isPausedToSet;
  GameEventsManager::TriggerOnTimerPauseChange();
}

int TimerLogicHandler::GetCurStarsCount() const {
  return static_cast<int>(std::count_if(timerStarsDisablingConfig.begin(), timerStarsDisablingConfig.end(),
                                        [this](int t) { return timeLeft >= static_cast<float>(t); }));
}

void TimerLogicHandler::SetStarsAvailability() {
  for (std::size_t i = 0; i < timerStarsDisablingConfig.size() && i < timerStarsImages.size(); ++i) {
    engine::Image* star = timerStarsImages[i].get();
    if (!star) continue;
    const auto& sprites = timeLeft >= static_cast<float>(timerStarsDisablingConfig[i]) ? defaultStarsSprites : starDisableSprite;
    if (i < sprites.size()) star->sprite = sprites[i];
  }
}

void TimerLogicHandler::UpdateFill() {
  if (!timerFillImage) return;
  timerFillImage->SetFillAmount(timeLeft >= static_cast<float>(timerCapacity) || timerCapacity <= 0
                                    ? 1.0f
                                    : timeLeft / static_cast<float>(timerCapacity));
}

void TimerLogicHandler::OnTimerTickHandler() {
  if (isPaused || heldByTutorial) return;
  timeLeft -= TIMER_FREQUENCY;
  UpdateFill();
  SetStarsAvailability();
}

void TimerLogicHandler::OnBoosterTimerClickHandler() {
  timeLeft = static_cast<float>(timerCapacity);
  SetStarsAvailability();
  if (timerAnimationObject) {
    timerAnimationObject->SetActive(false);
    timerAnimationObject->SetActive(true);
  }
  GameEventsManager::TriggerOnCoreGameTimerTick();
  if (bonusTimeText) {
    bonusTimeText->text = "+" + std::to_string(timerCapacity) + " сек.";
    bonusTimeText->gameObject().SetActive(true);
  }
  SetPause(true);
  if (timerObject) timerObject->SetActive(false);
  if (!nextRefillIsGift) UserBoostersContainer::Instance().ChangeBoosterCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME, -1);
  nextRefillIsGift = false;
}

void TimerLogicHandler::OnTimerAnimationEnd() {
  if (timerObject) timerObject->SetActive(true);
  SetPause(false);
}

void PlayerStarsPointsLogicHandler::SetUserStarsCount(int starsCount) {
  if (playerStarsPointsCountText) playerStarsPointsCountText->text = std::to_string(starsCount);
}

void PlayerStarsPointsLogicHandler::InitializeListeners() {
  GameEventsManager::OnUserStarPointsChange.Subscribe(this, &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}

void PlayerStarsPointsLogicHandler::KillListeners() {
  GameEventsManager::OnUserStarPointsChange.Unsubscribe(this, &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}
