#include "game/core/CoreGameController.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "game/app/GameEventsManager.h"
#include "game/app/ScreenManager.h"
#include "game/app/ScreenSwitch.h"
#include "game/audio/AudioManager.h"
#include "game/data/CatModelsFactory.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/stats/StatisticIncrement.h"
#include "game/stats/StatisticsIncrementsCats.h"

using engine::GameObject;

namespace {
UserCoreProgressContainer& Progress() { return UserCoreProgressContainer::Instance(); }
int ActiveLevel() { return Progress().GetActiveLevel(); }
void SetActive(GameObject* o, bool v) {
  if (o) o->SetActive(v);
}
}  // namespace

// --- showing and hiding ------------------------------------------------------

void CoreGameController::OnEnable() {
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
  // 1. The city's picture behind the board.
  const int city = Progress().GetCityIdByLevelId(level);
  if (auto picture = engine::Resources::Load<engine::Sprite>("Sprites/CitiesBackgrounds/city_" + std::to_string(city))) {
    if (background) background->sprite = picture;
    if (startBackground) startBackground->sprite = picture;
  }
  // 2.
  SetActive(confetti.get(), false);
  SetActive(wowFinal.get(), false);
  gameFinished = false;
  // 3. A replay of a level that already has stars.
  auto progress = Progress().GetLevelProgressById(level);
  Progress().SetRerun(progress && progress->stars >= 1);
  // 4.
  SetActive(timerObject.get(), level > 3);
  // 5. The board.
  if (!coreMechLogicHandler) coreMechLogicHandler = std::make_unique<CoreGameLogicHandler>(BoardConfig());
  if (auto record = ConfigLevelsContainer::Instance().GetLevelConfigById(level))
    coreMechLogicHandler->InitializeGame(*record);
  else
    engine::Log::Error("The round has no level " + std::to_string(level) + " in its configuration");
  // 6. The boosters.
  if (!boostersLogicHandler) {
    boostersLogicHandler = std::make_unique<BoostersLogicHandler>(720, 1280);
    auto& b = *boostersLogicHandler;
    b.boosterCutRopeSprites = boosterCutRopeSprites;
    b.boosterCutRopeBackgroundImage = boosterCutRopeBackgroundImage;
    b.CutEffect = cutEffect;
    b.boosterTimerButton = boosterTimerButton;
    b.boosterCutRopeTooltip = boosterCutRopeTooltip;
    b.boosterCutRopeButton = boosterCutRopeButton;
    b.boosterRopeCount = boosterRopeCount;
    b.boosterTimeCount = boosterTimeCount;
    b.boosterNormalSprite = boosterNormalSprite;
    b.boosterAdsSprite = boosterAdsSprite;
    if (GameObject* cut = boosterCutRopeButton.get())
      if (auto* button = cut->GetComponent<engine::Button>())
        button->onClick.AddListener([this] {
          if (boostersLogicHandler) boostersLogicHandler->ShowTooltip();
        });
  }
  boostersLogicHandler->InitializeListeners();
  boostersLogicHandler->InitializeCounter();
  // 7. A new timer for every level, prepared once the bar has its width.
  if (!timerLogicHandler) {
    timerLogicHandler = std::make_unique<TimerLogicHandler>();
    auto& t = *timerLogicHandler;
    t.timerObject = timerObject;
    t.timerAnimationObject = timerAnimationObject;
    t.timerStarsImages = timerStarsImages;
    t.defaultStarsSprites = timerDefaultSprites;
    t.timerStarsDisablingConfig = timerConfig;
    t.timerPauseButton = timerPauseButton;
    t.timerCapacity = timerCapacity;
    t.timerFillImage = timerfillImage;
    t.starDisableSprite = timerStarDisabledSprites;
    t.bonusTimeText = bonusTimeText;
  }
  timerLogicHandler->InitializeListeners();
  StartCoroutine(InitializeTimerAtFrameEnd());
  // 8. The star total.
  if (!playerStarsPointsLogicHandler) {
    playerStarsPointsLogicHandler = std::make_unique<PlayerStarsPointsLogicHandler>();
    playerStarsPointsLogicHandler->playerStarsPointsCountText = playerStarsPointsCountText;
  }
  playerStarsPointsLogicHandler->SetUserStarsCount(Progress().GetStarsCount());
  playerStarsPointsLogicHandler->InitializeListeners();
  if (levelNumberText) levelNumberText->text = "Уровень " + std::to_string(level);
  // 9.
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
  c.ropeColliderCoefficient = defaultRopeColliderCoefficient * engine::Screen::width() / 720.0f;
  return c;
}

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
  GameObject& round = engine::SceneLoader::LoadTemplate(scene, "scenes/layers/round");
  CoreGameLogicHandler::Config c = round.GetComponent<CoreGameController>()->BoardConfig();
  c.ropesArea = area("Ropes");
  c.catsDotsArea = area("Cats");
  c.wowEffectAnimator = &scene.Instantiate(engine::SceneLoader::LoadTemplate(scene, "templates/wow_effect"));
  return std::make_unique<CoreGameLogicHandler>(c);
}

engine::Routine CoreGameController::InitializeTimerAtFrameEnd() {
  co_await engine::EndOfFrame{};
  if (timerLogicHandler) timerLogicHandler->InitializeGameTimer();
}

void CoreGameController::InitializeListeners() {
  const bool boostersShown = ActiveLevel() > 3;
  if (boosterTimerButton)
    timerDelayListener_ = boosterTimerButton->onClick.AddListener([this] { OnBoosterTimerClickTimerDelayHandler(); });
  GameEventsManager::OnTimerPauseChange.Subscribe(this, &CoreGameController::OnTimerPauseButtonStatusChangeHandler);
  GameEventsManager::OnRopesAreNotInCollision.Subscribe(this, &CoreGameController::OnFinishGameHandler);
  GameEventsManager::OnCoreGameClosed.Subscribe(this, &CoreGameController::KillAllListeners);
  listening_ = true;
  if (boosterTimerButton) {
    GameObject& b = boosterTimerButton->gameObject();
    b.SetActive(boostersShown);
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
      if (!gameFinished && pausePopup) pausePopup->SetActive(true);
    });
}

void CoreGameController::KillAllListeners() {
  if (coreMechLogicHandler) coreMechLogicHandler->KillListeners();
  if (boostersLogicHandler) boostersLogicHandler->KillListeners();
  if (timerLogicHandler) timerLogicHandler->KillListeners();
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
  StopAllCoroutines();
  countdownRunning_ = false;
}

// --- the countdown -------------------------------------------------------------

engine::Routine CoreGameController::Countdown() {
  countdownRunning_ = true;
  GameObject& counter = startCounter->gameObject();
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
  std::vector<std::string> texts = level > 4 ? countersNormal : countersTutorial;
  if (auto x = texts[0].find('X'); x != std::string::npos) texts[0].replace(x, 1, std::to_string(level));
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const bool last = i + 1 == texts.size();
    if (!startCounter) break;
    startCounter->text = texts[i];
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
    if (auto* anim = GetComponent<engine::Animator>()) anim->Play("CoreGame_StartBackgroundAnim");
  }
  if (ActiveLevel() > 3) RunTimer();
}

bool CoreGameController::boardCovered() const {
  return startBg && startBg->raycastTarget && startBg->gameObject().activeInHierarchy();
}

void CoreGameController::OnAnimationEvent(const std::string& eventName) {
  if (eventName == "StartBackgroundFadedOut" && startBg) startBg->gameObject().SetActive(false);
}

// --- the clock -------------------------------------------------------------------

void CoreGameController::RunTimer() {
  timerStarted = true;
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::CoreThemeOfCity(Progress().GetCityIdByLevelId(ActiveLevel())));
  if (timerLogicHandler) timerLogicHandler->SetPause(false);
  StartClock();
}

void CoreGameController::StartClock() {
  if (clock_.IsRunning() || !isActiveAndEnabled()) return;
  clock_ = StartCoroutine(Clock());
}

engine::Routine CoreGameController::Clock() {
  GameEventsManager::TriggerOnCoreGameTimerTick();
  for (;;) {
    co_await engine::WaitSeconds(TimerLogicHandler::TIMER_FREQUENCY);
    TimerLogicHandler* t = timerLogicHandler.get();
    if (!t || !(t->GetTimeLeft() > 0) || t->IsTimerPaused()) co_return;
    GameEventsManager::TriggerOnCoreGameTimerTick();
  }
}

void CoreGameController::OnTimerPauseButtonStatusChangeHandler() {
  if (timerLogicHandler && !timerLogicHandler->IsTimerPaused()) StartClock();
}

void CoreGameController::OnBoosterTimerClickTimerDelayHandler() {
  if (UserBoostersContainer::Instance().GetBoostersCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME) == 0) return;
  StatisticsIncrementsCats::Instance().IncrementProgressTimerUsed();
  StartCoroutine(BonusDelay());
}

engine::Routine CoreGameController::BonusDelay() {
  for (int delay = 3; delay >= 0;) {
    co_await engine::WaitSeconds(1.0);
    --delay;
  }
  if (timerLogicHandler) timerLogicHandler->SetPause(false);
  if (bonusTimeText) bonusTimeText->gameObject().SetActive(false);
}

// --- the solved board ------------------------------------------------------------

void CoreGameController::OnFinishGameHandler() {
  using VS = VictoryScreen_SceneController;
  auto& progress = Progress();
  const int level = ActiveLevel();
  // 1.
  SetActive(wowFinal.get(), true);
  SetActive(confetti.get(), true);
  if (auto* anim = GetComponent<engine::Animator>()) anim->SetTrigger("RunConfetti");
  // 2.
  gameFinished = true;
  if (timerLogicHandler) timerLogicHandler->SetPause(true);
  // 3. The first win of the time tutorial level always counts three stars.
  auto record = progress.GetLevelProgressById(level);
  int stars = timerLogicHandler ? timerLogicHandler->GetCurStarsCount() : 0;
  if (level == 4 && !record) stars = 3;
  VS::roundStars = stars;
  // 4.
  const bool alreadyGotCat = record && record->got_cat > 0;
  const bool isRerun = progress.GetLastRunIsRerun();
  VS::isRerun = isRerun;
  if (record && isRerun) StatisticsIncrementsCats::Instance().IncrementProgressLevelCompletedRerunWithStarsAtStart(record->stars);
  // 5. Room for a cat: the same rule the shelter's add follows.
  auto& cats = UserCatsContainer::Instance();
  bool noSpace = !cats.HasFreeSlot();
  // 6. and 7. The cat is put in the shelter before the level records it as won,
  // so a refused add records no cat and shows the full-shelter result.
  progress.UpdateMaxLevel(false);
  bool catDue = stars > 2 && !alreadyGotCat && !noSpace;
  bool catAdded = false;
  if (catDue && progress.GetMaxLevel() > 4) {
    auto cat = CatModelsFactory::GetCatModelById(1);
    catAdded = cat && cats.AddNewCatModel(cat);
    if (cat && !catAdded) {
      noSpace = true;
      catDue = false;
    }
  }
  progress.UpdateUserLevelProgress(level, stars, catDue ? 1 : 0);
  // 8.
  if (catAdded) {
    StatisticIncrement::Instance().Increment("result_scene", "result_scene_got_cat", 1);
    VS::gotCatFromCore = true;
  }
  // 9.
  StatisticsIncrementsCats::Instance().IncrementProgressLevelCompleted();
  StatisticsIncrementsCats::Instance().IncrementProgressLevelCompletedWithStars(stars, isRerun);
  // 10.
  const char* name = stars == 2   ? (isRerun ? "result_scene_level_completed_rerun_2_stars" : "result_scene_level_comleted_2_stars")
                     : stars == 3 ? (isRerun ? "result_scene_level_completed_rerun_3_stars" : "result_scene_level_comleted_3_stars")
                                  : (isRerun ? "result_scene_level_completed_rerun_1_star" : "result_scene_level_comleted_1_star");
  StatisticIncrement::Instance().Increment("result_scene", name, 1);
  VS::activeScenario = VS::ChooseState(stars, level, isRerun, alreadyGotCat, noSpace, catDue, progress.GetMaxLevel());
  // 11. Two seconds after solving, the round hides and the result shows.
  SwitchLayers(ScreenManager::LAYER_NAME_CORE_GAME, 2, ScreenManager::LAYER_NAME_VICTORY, 2, false);
}
