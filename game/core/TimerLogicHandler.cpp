#include "game/core/TimerLogicHandler.h"

#include <algorithm>

#include "game/common/GameEventsManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigModels.h"
#include "game/data/UserBoostersContainer.h"
#include "game/i18n/TextKeys.h"

TimerLogicHandler::TimerLogicHandler(UserBoostersContainer& boosters, Definition definition)
    : timerObject(std::move(definition.timerObject)),
      timerAnimationObject(std::move(definition.timerAnimationObject)),
      timerStarsImages(std::move(definition.timerStarsImages)),
      defaultStarsSprites(std::move(definition.defaultStarsSprites)),
      timerStarsDisablingConfig(std::move(definition.timerStarsDisablingConfig)),
      timerPauseButton(std::move(definition.timerPauseButton)),
      timerCapacity(definition.timerCapacity),
      timerFillImage(std::move(definition.timerFillImage)),
      starDisableSprite(std::move(definition.starDisableSprite)),
      bonusTimeText(std::move(definition.bonusTimeText)),
      holdsPause(std::move(definition.holdsPause)),
      boosters_(boosters) {
  Instance = this;
}

TimerLogicHandler::~TimerLogicHandler() {
  KillListeners();
  if (Instance == this) Instance = nullptr;
}

TimerSetup TimerSetupFor(const LevelModel* level, const TimerSetup& sceneDefaults) {
  if (!level) return sceneDefaults;
  return TimerSetup{level->time_capacity, static_cast<float>(level->time_capacity), level->time_limit_config};
}

void TimerLogicHandler::InitializeGameTimer(const LevelModel* level) {
  isPaused = false;
  if (bonusTimeText) bonusTimeText->gameObject().SetActive(false);
  if (timerFillImage) timerFillImage->SetFillAmount(1);
  const TimerSetup setup = TimerSetupFor(level, TimerSetup{timerCapacity, timeLeft, timerStarsDisablingConfig});
  timerCapacity = setup.capacity;
  timeLeft = setup.timeLeft;
  timerStarsDisablingConfig = setup.starThresholds;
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
    float along =
        r.width / static_cast<float>(timerCapacity) * static_cast<float>(std::max(timerStarsDisablingConfig[i], 0));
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
  if (!isPausedToSet && holdsPause && holdsPause()) return;
  isPaused = isPausedToSet;
  GameEventsManager::OnTimerPauseChange.Raise();
}

int TimerLogicHandler::GetCurStarsCount() const {
  return static_cast<int>(std::count_if(timerStarsDisablingConfig.begin(), timerStarsDisablingConfig.end(),
                                        [this](int t) { return timeLeft >= static_cast<float>(t); }));
}

void TimerLogicHandler::SetStarsAvailability() {
  for (std::size_t i = 0; i < timerStarsDisablingConfig.size() && i < timerStarsImages.size(); ++i) {
    engine::Image* star = timerStarsImages[i].get();
    if (!star) continue;
    const auto& sprites =
        timeLeft >= static_cast<float>(timerStarsDisablingConfig[i]) ? defaultStarsSprites : starDisableSprite;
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
  GameEventsManager::OnCoreGameTimerTick.Raise();
  if (bonusTimeText) {
    bonusTimeText->SetKey("round.bonus_time", {engine::TextArg::Number("seconds", timerCapacity)});
    bonusTimeText->gameObject().SetActive(true);
  }
  SetPause(true);
  if (timerObject) timerObject->SetActive(false);
  if (!nextRefillIsGift) boosters_.ChangeBoosterCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME, -1);
  nextRefillIsGift = false;
}

void TimerLogicHandler::OnTimerAnimationEnd() {
  if (timerObject) timerObject->SetActive(true);
  SetPause(false);
}

void PlayerStarsPointsLogicHandler::SetUserStarsCount(int starsCount) {
  SetNumberText(playerStarsPointsCountText.get(), starsCount);
}

void PlayerStarsPointsLogicHandler::InitializeListeners() {
  GameEventsManager::OnUserStarPointsChange.Subscribe(this,
                                                      &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}

void PlayerStarsPointsLogicHandler::KillListeners() {
  GameEventsManager::OnUserStarPointsChange.Unsubscribe(this,
                                                        &PlayerStarsPointsLogicHandler::OnUserStarPointsChangeHandler);
}
