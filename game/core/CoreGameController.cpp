/*
 * Takes one level from the moment its layer is enabled until the result screen is asked for.
 * Enabling sets up the helpers, then the countdown, or RunTimer directly when there is no counter
 * text, leads to a clock coroutine that raises tick events for as long as the timer is neither
 * paused nor empty. The event that the ropes no longer collide ends the round: facts are gathered,
 * an outcome is decided and recorded, and the screen switches. KillAllListeners undoes the set-up
 * and drops the timer but keeps the board, boosters and star helpers, so InitializeGame has to
 * work both for a first show and for a repeated one.
 */
#include "game/core/CoreGameController.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameEventsManager.h"
#include "game/common/Layers.h"
#include "game/common/ScreenSwitch.h"
#include "game/common/StatisticIncrement.h"
#include "game/core/DragNDropHandler.h"
#include "game/core/PausePopupController.h"
#include "game/core/RoundRules.h"
#include "game/data/CatModelsFactory.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/StatisticsIncrementsCats.h"

using engine::GameObject;

namespace {
// Scene references may be unset; a null object is skipped, so callers need no check of their own.
void SetActive(GameObject* o, bool v) {
  if (o) o->SetActive(v);
}
}  // namespace

// --- showing and hiding ------------------------------------------------------

void CoreGameController::OnEnable() {
  // Has to come first: it creates the timer helper that RunTimer unpauses, and the booster
  // listeners that the controller's own are added after.
  InitializeGame();
  timerStarted = false;
  if (startCounter)
    countdown_ = StartCoroutine(Countdown());
  else
    RunTimer();
  InitializeListeners();
  StatisticsIncrementsCats::Instance().IncrementProgressLevelLoaded();
}

void CoreGameController::OnDisable() { KillAllListeners(); }

void CoreGameController::InitializeGame() {
  const int level = ActiveLevel();
  // The city's picture behind the board.
  const int city = player().progress.GetCityIdByLevelId(level);
  // For city 2 this loads "Sprites/CitiesBackgrounds/city_2". When nothing loads, both images keep
  // the picture they already had.
  if (auto picture =
          engine::Resources::Load<engine::Sprite>("Sprites/CitiesBackgrounds/city_" + std::to_string(city))) {
    if (background) background->sprite = picture;
    if (startBackground) startBackground->sprite = picture;
  }
  // No finishing effects yet; the board is not solved.
  SetActive(confetti.get(), false);
  SetActive(wowFinal.get(), false);
  // The booster helper is kept between rounds and reads this flag through its callback, so a value
  // left over from the last round would still tell it that the board is solved.
  gameFinished = false;
  // A replay of a level that already has stars.
  auto progress = player().progress.GetLevelProgressById(level);
  // Settled here, before the round can change the record, and read back as the replay fact when
  // the board is solved. A level without a record, or with 0 stars, is no replay.
  player().progress.SetRerun(progress && progress->stars >= 1);
  // The timer shows from level 4 on.
  SetActive(timerObject.get(), level > 3);
  // The board.
  if (!coreMechLogicHandler) coreMechLogicHandler = std::make_unique<CoreGameLogicHandler>(BoardConfig());
  // A level without a record is logged and its board is not initialized, but the rest of the
  // set-up still runs.
  if (auto record = config().levels.GetLevelConfigById(level))
    coreMechLogicHandler->InitializeGame(*record);
  else
    engine::Log::Error("The round has no level " + std::to_string(level) + " in its configuration");
  // The scissors cut the rope the board says they lie on where they are let go.
  if (GameObject* cut = boosterCutRopeButton.get())
    if (auto* drag = cut->GetComponent<DragNDropFunctional::DragNDropHandler>())
      drag->acceptor = [this] { return coreMechLogicHandler ? coreMechLogicHandler->CutTarget() : nullptr; };
  // The boosters.
  if (!boostersLogicHandler) {
    boostersLogicHandler =
        std::make_unique<BoostersLogicHandler>(player().boosters, player().progress, BoostersDefinition());
    // Added only together with the new booster helper. Adding it on each show would stack
    // listeners, and one tap would then ask for the tooltip several times.
    if (GameObject* cut = boosterCutRopeButton.get())
      if (auto* button = cut->GetComponent<engine::Button>())
        button->onClick.AddListener([this] {
          if (boostersLogicHandler) boostersLogicHandler->ShowTooltip();
        });
  }
  boostersLogicHandler->InitializeListeners();
  boostersLogicHandler->InitializeCounter();
  // A new timer for every level, prepared once the bar has its width.
  if (!timerLogicHandler) timerLogicHandler = std::make_unique<TimerLogicHandler>(player().boosters, TimerDefinition());
  timerLogicHandler->InitializeListeners();
  // The helper exists from here on, but its level values arrive only at the end of the frame.
  StartCoroutine(InitializeTimerAtFrameEnd());
  // The star total.
  if (!playerStarsPointsLogicHandler) {
    playerStarsPointsLogicHandler = std::make_unique<PlayerStarsPointsLogicHandler>();
    playerStarsPointsLogicHandler->playerStarsPointsCountText = playerStarsPointsCountText;
  }
  playerStarsPointsLogicHandler->SetUserStarsCount(player().progress.GetStarsCount());
  playerStarsPointsLogicHandler->InitializeListeners();
  if (levelNumberText) levelNumberText->SetKey("level.number", {engine::TextArg::Number("level", level)});
  // The level counts as started.
  StatisticsIncrementsCats::Instance().IncrementMapLevelStarted(level);
}

CoreGameLogicHandler::Config CoreGameController::BoardConfig() const {
  CoreGameLogicHandler::Config c;
  c.maxRopesOnCatDot = maxRopesOnCatDot;
  c.needRopesCount = needRopesCount;
  c.catDotBaseObject = catDotBaseObject;
  c.ropeBaseObject = ropeBaseObject;
  c.ropesArea = ropesArea;
  c.catsDotsArea = catsDotsArea;
  c.wowEffectAnimator = wowEffectObject;
  c.wowEffectSprites = wowEffectSprites;
  c.catDotsScaleConfig = catDotsScaleConfig;
  c.catDotsCountScaleConfig = catDotsCountScaleConfig;
  // The collider size follows the screen's width against the 720 design width: with the default
  // 110, a 1080 wide screen gives 110 * 1080 / 720 = 165, and a 720 wide one keeps 110.
  c.ropeColliderCoefficient = defaultRopeColliderCoefficient * engine::Screen::width() / 720.0f;
  return c;
}

BoostersLogicHandler::Definition CoreGameController::BoostersDefinition() {
  BoostersLogicHandler::Definition d;
  d.boosterCutRopeSprites = boosterCutRopeSprites;
  d.boosterCutRopeBackgroundImage = boosterCutRopeBackgroundImage;
  d.CutEffect = cutEffect;
  d.boosterTimerButton = boosterTimerButton;
  d.boosterCutRopeTooltip = boosterCutRopeTooltip;
  d.boosterCutRopeButton = boosterCutRopeButton;
  d.boosterRopeCount = boosterRopeCount;
  d.boosterTimeCount = boosterTimeCount;
  d.boosterNormalSprite = boosterNormalSprite;
  d.boosterAdsSprite = boosterAdsSprite;
  d.screenWidth = 720;
  d.screenHeight = 1280;
  // A callback rather than a copied value: the definition is built once, while the flag changes
  // with every round.
  d.roundFinished = [this] { return gameFinished; };
  return d;
}

TimerLogicHandler::Definition CoreGameController::TimerDefinition() const {
  TimerLogicHandler::Definition d;
  d.timerObject = timerObject;
  d.timerAnimationObject = timerAnimationObject;
  d.timerStarsImages = timerStarsImages;
  d.defaultStarsSprites = timerDefaultSprites;
  d.timerStarsDisablingConfig = timerConfig;
  d.timerPauseButton = timerPauseButton;
  d.timerCapacity = timerCapacity;
  d.timerFillImage = timerfillImage;
  d.starDisableSprite = timerStarDisabledSprites;
  d.bonusTimeText = bonusTimeText;
  d.holdsPause = &PausePopupController::HoldsPause;
  return d;
}

int CoreGameController::ActiveLevel() const { return player().progress.GetActiveLevel(); }

std::unique_ptr<CoreGameLogicHandler> CoreGameController::MakeShippedBoard(engine::Scene& scene) {
  // Both areas stretch over the whole design screen, pivot at the lower-left corner.
  auto area = [&](const char* name) {
    GameObject& a = scene.CreateObject(name);
    a.transform().anchorMin = {0, 0};
    a.transform().anchorMax = {1, 1};
    a.transform().pivot = {0, 0};
    a.transform().sizeDelta = {0, 0};
    return &a;
  };
  // The round's template is not instantiated; its controller is only read for the scene values. It
  // must carry a CoreGameController, since the result of GetComponent is used unchecked.
  GameObject& round = engine::SceneLoader::LoadTemplate(scene, "scenes/layers/round");
  CoreGameLogicHandler::Config c = round.GetComponent<CoreGameController>()->BoardConfig();
  // The areas and the effect from the template are replaced by objects created in the given scene,
  // so the board works there and not inside the template.
  c.ropesArea = area("Ropes");
  c.catsDotsArea = area("Cats");
  c.wowEffectAnimator = &scene.Instantiate(engine::SceneLoader::LoadTemplate(scene, "templates/wow_effect"));
  return std::make_unique<CoreGameLogicHandler>(c);
}

engine::Routine CoreGameController::InitializeTimerAtFrameEnd() {
  co_await engine::EndOfFrame{};
  // The level is looked up again after the wait; without a record the timer is handed null.
  if (timerLogicHandler)
    timerLogicHandler->InitializeGameTimer(config().levels.GetLevelConfigById(ActiveLevel()).get());
}

void CoreGameController::InitializeListeners() {
  // Levels 1 to 3 hide the booster controls, level 4 is the first to show them. This is the same
  // limit as for the timer object.
  const bool boostersShown = ActiveLevel() > 3;
  if (boosterTimerButton)
    timerDelayListener_ = boosterTimerButton->onClick.AddListener([this] { OnBoosterTimerClickTimerDelayHandler(); });
  GameEventsManager::OnTimerPauseChange.Subscribe(this, &CoreGameController::OnTimerPauseButtonStatusChangeHandler);
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(this, &CoreGameController::OnFinishGameHandler);
  GameEventsManager::OnCoreGameClosed.Subscribe(this, &CoreGameController::KillAllListeners);
  // Marks the three event subscriptions as made, so that KillAllListeners removes them once and a
  // second call skips them.
  listening_ = true;
  if (boosterTimerButton) {
    GameObject& b = boosterTimerButton->gameObject();
    b.SetActive(boostersShown);
    // The children's own active flags are set along with the parent's, so a child that was
    // switched off by itself comes back too.
    for (std::size_t i = 0; i < b.childCount(); ++i) b.GetChild(i)->SetActive(boostersShown);
  }
  SetActive(boosterCutRopeButton.get(), boostersShown);
  SetActive(BoosterRopeFakeButton.get(), boostersShown);
  if (boosterRopeCount) boosterRopeCount->gameObject().SetActive(boostersShown);
  if (GameObject* counter = boosterRopeCounter.get()) {
    for (std::size_t i = 0; i < counter->childCount(); ++i) counter->GetChild(i)->SetActive(boostersShown);
    counter->SetActive(boostersShown);
  }
  if (timerPauseButton)
    pauseListener_ = timerPauseButton->onClick.AddListener([this] {
      AudioManager::Instance().PlaySFX(CatsConfig::Sound::ROUND_BUTTON);
      // The button still makes its sound on a solved board, but the popup opens only while the
      // round is being played.
      if (!gameFinished && pausePopup) pausePopup->SetActive(true);
    });
}

// Reached both from the closing event and from OnDisable, so it may run twice for one round; the
// null checks, the flag and the zeroed listener ids let the second run pass.
void CoreGameController::KillAllListeners() {
  if (coreMechLogicHandler) coreMechLogicHandler->KillListeners();
  if (boostersLogicHandler) boostersLogicHandler->KillListeners();
  if (timerLogicHandler) timerLogicHandler->KillListeners();
  // Dropped only after its listeners are gone. The empty pointer is what makes InitializeGame
  // build a new timer for the next show.
  timerLogicHandler.reset();
  if (playerStarsPointsLogicHandler) playerStarsPointsLogicHandler->KillListeners();
  if (listening_) {
    GameEventsManager::OnTimerPauseChange.Unsubscribe(this, &CoreGameController::OnTimerPauseButtonStatusChangeHandler);
    GameEventsManager::OnRopesAreNotInCollision.Unsubscribe(this, &CoreGameController::OnFinishGameHandler);
    GameEventsManager::OnCoreGameClosed.Unsubscribe(this, &CoreGameController::KillAllListeners);
    listening_ = false;
  }
  if (timerPauseButton && pauseListener_) timerPauseButton->onClick.RemoveListener(pauseListener_);
  pauseListener_ = 0;
  timerDelayListener_ = 0;  // the boosters removed every action of the time button
  // Ends the countdown, the clock and a bonus delay still waiting, so none of them carries on into
  // the next show.
  StopAllCoroutines();
  // A stopped countdown never reaches the line that clears this flag; left set, it would let
  // Update finish a countdown that is no longer running.
  countdownRunning_ = false;
}

// --- the countdown -------------------------------------------------------------

engine::Routine CoreGameController::Countdown() {
  countdownRunning_ = true;
  GameObject& counter = startCounter->gameObject();
  // Off and on again gives the counter a fresh activation even if a countdown broken off earlier
  // left it showing.
  counter.SetActive(false);
  counter.SetActive(true);
  if (startBg) {
    // While it hides the board it takes every touch: no cat moves unseen. The
    // last round's fade-out left it transparent: it covers the board whole again.
    startBg->raycastTarget = true;
    startBg->color = engine::Color::White();
    startBg->gameObject().SetActive(true);
  }
  const int level = ActiveLevel();
  // Up to level 4 there are five texts at 0.6 seconds, 3 seconds in all; from level 5 on there are
  // two, 1.2 seconds. Level 4 therefore has both the long countdown and the running timer.
  const std::vector<std::string>& texts = level > 4 ? countersNormal : countersTutorial;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool last = i + 1 == texts.size();
    // Checked on every pass because the text can disappear during the wait; the countdown then
    // goes straight to its finish.
    if (!startCounter) break;
    if (texts[i].find('.') != std::string::npos)  // a key; the digits are written as they are
      startCounter->SetKey(texts[i], {engine::TextArg::Number("level", level)});
    else
      startCounter->text = texts[i];
    // The first and last texts are words and get the smaller size; the single digits between them
    // get 240.
    startCounter->fontSize = (i == 0 || last) ? 120 : 240;
    if (auto* anim = counter.GetComponent<engine::Animator>()) anim->SetTrigger("FadeIn");
    AudioManager::Instance().PlaySFX(last ? CatsConfig::Sound::CORE_START_COUNTDOWN_FINAL
                                          : CatsConfig::Sound::CORE_START_COUNTDOWN);
    co_await engine::WaitSeconds(0.6);
  }
  countdownRunning_ = false;
  FinishCounter();
}

void CoreGameController::Update() {
  if (!countdownRunning_) return;
  engine::Input& in = engine::Input::Get();
  if (in.touchCount() > 0 || in.GetMouseButton(0)) {
    // A touch or mouse press skips the rest. The coroutine is stopped first, or it would wake
    // later and call FinishCounter a second time.
    StopCoroutine(countdown_);
    countdownRunning_ = false;
    FinishCounter();
    AudioManager::Instance().StopSFX();
  }
}

void CoreGameController::FinishCounter() {
  if (startCounter) startCounter->gameObject().SetActive(false);
  if (startBg) {
    startBg->raycastTarget = false;  // fading out, it shows the board: cats can be taken
    startBg->color = engine::Color::White();
    // The animator sits on the controller's own object, not on the background. The background
    // stays active during the fade and is switched off in OnAnimationEvent.
    if (auto* anim = GetComponent<engine::Animator>()) anim->Play("CoreGame_StartBackgroundAnim");
  }
  // After a countdown, levels 1 to 3 get neither the city's music nor the clock from here; level 4
  // is the first that does.
  if (ActiveLevel() > 3) RunTimer();
}

bool CoreGameController::boardCovered() const {
  // False as soon as the fade begins, although the picture is still visible, because FinishCounter
  // turns its touch blocking off first.
  return startBg && startBg->raycastTarget && startBg->gameObject().activeInHierarchy();
}

void CoreGameController::OnAnimationEvent(const std::string& eventName) {
  if (eventName == "StartBackgroundFadedOut" && startBg) startBg->gameObject().SetActive(false);
}

// --- the clock -------------------------------------------------------------------

void CoreGameController::RunTimer() {
  timerStarted = true;
  AudioManager::Instance().PlayMusic(
      CatsConfig::Sound::CoreThemeOfCity(player().progress.GetCityIdByLevelId(ActiveLevel())));
  // Unpaused before the clock starts, because Clock ends at its first check if the timer is still
  // paused.
  if (timerLogicHandler) timerLogicHandler->SetPause(false);
  StartClock();
}

void CoreGameController::StartClock() {
  // One clock at a time: a second one would double the ticks and the time would run too fast.
  if (clock_.IsRunning() || !isActiveAndEnabled()) return;
  clock_ = StartCoroutine(Clock());
}

engine::Routine CoreGameController::Clock() {
  GameEventsManager::OnCoreGameTimerTick.Raise();
  for (;;) {
    co_await engine::WaitSeconds(TimerLogicHandler::TIMER_FREQUENCY);
    TimerLogicHandler* t = timerLogicHandler.get();
    // Checked after the wait and before the tick, so a pause drops the tick that was due and ends
    // the clock. A resume after that starts a new clock, which ticks at once; a pause and resume
    // within one wait leave the old clock going.
    if (!t || !(t->GetTimeLeft() > 0) || t->IsTimerPaused()) co_return;
    GameEventsManager::OnCoreGameTimerTick.Raise();
  }
}

void CoreGameController::OnTimerPauseButtonStatusChangeHandler() {
  // Only the end of a pause needs work here; at its beginning the clock stops by itself at its
  // next check.
  if (timerLogicHandler && !timerLogicHandler->IsTimerPaused()) StartClock();
}

void CoreGameController::OnBoosterTimerClickTimerDelayHandler() {
  if (player().boosters.GetBoostersCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME) == 0) return;
  StatisticsIncrementsCats::Instance().IncrementProgressTimerUsed();
  StartCoroutine(BonusDelay());
}

engine::Routine CoreGameController::BonusDelay() {
  // Counts 3, 2, 1, 0 with a one-second wait for each, so the timer resumes and the bonus text
  // goes after four seconds.
  for (int delay = 3; delay >= 0;) {
    co_await engine::WaitSeconds(1.0);
    --delay;
  }
  if (timerLogicHandler) timerLogicHandler->SetPause(false);
  if (bonusTimeText) bonusTimeText->gameObject().SetActive(false);
}

// --- the solved board ------------------------------------------------------------

void CoreGameController::OnFinishGameHandler() {
  auto& progress = player().progress;
  const int level = ActiveLevel();
  // The finishing effects play over the solved board.
  SetActive(wowFinal.get(), true);
  SetActive(confetti.get(), true);
  if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("RunConfetti");
  // The board is done: no booster or pause any more, and the clock stands.
  gameFinished = true;
  if (timerLogicHandler) timerLogicHandler->SetPause(true);

  // Gathered before anything is recorded, so the facts describe the player's progress as it was
  // before this win.
  const RoundFacts facts = GatherRoundFacts(level);
  const auto record = progress.GetLevelProgressById(level);
  // Has to precede RecordOutcome, which writes the new stars into the same level's progress.
  if (record && facts.replay)
    StatisticsIncrementsCats::Instance().IncrementProgressLevelCompletedRerunWithStarsAtStart(record->stars);
  // The result screen gets the outcome as it was recorded, including a cat the shelter turned
  // away.
  const RoundOutcome outcome = RecordOutcome(facts);
  // Two seconds after solving, the round hides and the result shows.
  SwitchToResult(Layer::CoreGame, 2, outcome);
}

RoundFacts CoreGameController::GatherRoundFacts(int level) const {
  const auto& progress = player().progress;
  RoundFacts facts;
  facts.level = level;
  // Without a timer helper the round reports 0 timer stars and leaves the rest to
  // DecideRoundOutcome.
  facts.timerStars = timerLogicHandler ? timerLogicHandler->GetCurStarsCount() : 0;
  // A level never recorded before leaves these two facts at their defaults.
  if (auto record = progress.GetLevelProgressById(level)) {
    facts.recordedStars = record->stars;
    facts.catAlreadyWon = record->got_cat > 0;
  }
  facts.replay = progress.GetLastRunIsRerun();
  // The room the shelter's own add checks.
  facts.catsWaiting = player().cats.GetCatsCount();
  facts.slots = UserCatsContainer::SlotsCount();
  facts.maxLevelBefore = progress.GetMaxLevel();
  // The cat is of the level's kind (kind 1 for a level that names none).
  const auto levelRecord = config().levels.GetLevelConfigById(level);
  facts.catKind = levelRecord ? levelRecord->cat_id : 1;
  facts.catKindKnown = CatModelsFactory::GetCatModelById(facts.catKind) != nullptr;
  return facts;
}

RoundOutcome CoreGameController::RecordOutcome(RoundFacts facts) {
  auto& progress = player().progress;
  RoundOutcome outcome = DecideRoundOutcome(facts);
  // Comes after the facts were taken, since they hold the highest level from before this update.
  progress.UpdateMaxLevel(false);
  // The cat goes into the shelter before the level records it as won: a cat
  // the shelter refuses is recorded as not won, and the result says so.
  if (outcome.catAdded && !player().cats.AddNewCatModel(CatModelsFactory::GetCatModelById(facts.catKind))) {
    // The facts are a copy, so the refusal can be added to them and the same rules asked again,
    // instead of patching single fields of the outcome.
    facts.catRefused = true;
    outcome = DecideRoundOutcome(facts);
  }
  progress.UpdateUserLevelProgress(outcome.level, outcome.stars, outcome.catRecorded ? 1 : 0);
  // Uses the outcome after a possible second decision, not the first answer.
  if (outcome.catAdded)
    StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, Events::RESULT_SCENE_GOT_CAT, 1);
  StatisticsIncrementsCats::Instance().IncrementProgressLevelCompleted();
  StatisticsIncrementsCats::Instance().IncrementProgressLevelCompletedWithStars(outcome.stars, outcome.replay);
  const std::string* name = nullptr;
  // Picks the event name by stars and replay, for one increment below. The default branch takes 1
  // star and any value other than 2 or 3, so the name is never null.
  switch (outcome.stars) {
    case 2:
      name = outcome.replay ? &Events::RESULT_SCENE_LEVEL_COMPLETED_RERUN_2_STARS
                            : &Events::RESULT_SCENE_LEVEL_COMLETED_2_STARS;
      break;
    case 3:
      name = outcome.replay ? &Events::RESULT_SCENE_LEVEL_COMPLETED_RERUN_3_STARS
                            : &Events::RESULT_SCENE_LEVEL_COMLETED_3_STARS;
      break;
    default:
      name = outcome.replay ? &Events::RESULT_SCENE_LEVEL_COMPLETED_RERUN_1_STAR
                            : &Events::RESULT_SCENE_LEVEL_COMLETED_1_STAR;
      break;
  }
  StatisticIncrement::Instance().Increment(Events::GROUP_VICTORY_SCREEN, *name, 1);
  return outcome;
}
