#include "game/core/TutorialController.h"

#include "engine/input/input.h"
#include "engine/time/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "game/common/Events.h"
#include "game/common/GameEventsManager.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/ConfigLevelsContainer.h"
#include "game/data/UserCoreProgressContainer.h"

using engine::GameObject;
using engine::Vec2;

namespace {
void SetActive(GameObject* o, bool v) {
  if (o) o->SetActive(v);
}
}  // namespace

// --- showing and hiding ------------------------------------------------------

void TutorialController::OnEnable() {
  CoreGameController::OnEnable();
  tutorialCompleted = false;
  readyToUse = false;
  alreadyClicked = false;
  pressed_ = false;
  fadingOut_ = false;
  ResetTutorialScene();
  // The intro card stands where the countdown is drawn: the countdown runs
  // on (its time, its sounds, a touch ending it) unseen under the tutorial.
  if (startCounter) startCounter->gameObject().SetActive(false);
  StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_TIME_BOOSTER_TUTORIAL_LOADED, 1);
  StatisticIncrement::Instance().Increment(Events::GROUP_NEW_USERS, Events::NEW_USERS_TIME_BOOSTER_TUTORIAL_LOADED, 1);

  KillTutorialListeners();
  GameEventsManager::OnBoosterTimerClick.Subscribe(this, &TutorialController::OnBoosterTimerClick);
  GameEventsManager::OnCoreGameTimerTick.Subscribe(this, &TutorialController::OnCoreGameTick);
  waitingFirstTick_ = true;
  listening_ = true;
  if (GameObject* dim = overflow.get())
    if (auto* button = dim->GetComponent<engine::Button>())
      overflowListener_ = button->onClick.AddListener([this] { Step2(); });
  Step1();
}

void TutorialController::OnDisable() {
  CoreGameController::OnDisable();
  KillTutorialListeners();
  CancelInvoke();  // scheduled calls outlive a hidden object; the pending step 2 must not
  LowerAll();
}

void TutorialController::KillTutorialListeners() {
  if (listening_) {
    GameEventsManager::OnBoosterTimerClick.Unsubscribe(this, &TutorialController::OnBoosterTimerClick);
    if (waitingFirstTick_)
      GameEventsManager::OnCoreGameTimerTick.Unsubscribe(this, &TutorialController::OnCoreGameTick);
    waitingFirstTick_ = false;
    listening_ = false;
  }
  RemoveOverflowTap();
}

void TutorialController::RemoveOverflowTap() {
  if (overflowListener_ != 0)
    if (GameObject* dim = overflow.get())
      if (auto* button = dim->GetComponent<engine::Button>()) button->onClick.RemoveListener(overflowListener_);
  overflowListener_ = 0;
}

// Puts the tutorial's objects as a showing finds them, whatever the last
// showing left behind: the dim up with its plain picture, the cat face back
// on the card, the booster hint hidden.
void TutorialController::ResetTutorialScene() {
  GameObject* face = catFace.get();
  engine::Image* dim = overflow ? overflow->GetComponent<engine::Image>() : nullptr;
  if (!sceneCaptured_) {
    sceneCaptured_ = true;
    if (dim) overflowSprite_ = dim->sprite;
    if (face) {
      catFaceHome_ = face->transform().anchoredPosition;
      catFaceScale_ = face->transform().localScale;
    }
  }
  if (tutorialAnimator) tutorialAnimator->gameObject().SetActive(true);
  if (dim) dim->sprite = overflowSprite_;
  if (face) {
    face->SetActive(true);
    face->transform().anchoredPosition = catFaceHome_;
    face->transform().localScale = catFaceScale_;
  }
  SetActive(useBoosterText.get(), false);
  SetActive(arrow.get(), false);
}

void TutorialController::PlayState(const char* state) {
  if (engine::Animator* anim = tutorialAnimator.get()) anim->Play(state);
}

bool TutorialController::TutorialShown() const {
  const GameObject* root = tutorialAnimator ? &tutorialAnimator->gameObject() : overflow.get();
  return root && root->activeInHierarchy();
}

// --- the steps -----------------------------------------------------------------

void TutorialController::Step1() {
  if (activeStep == 1) return;  // left during step 1 last time: the tap brings step 2
  activeStep = 1;
  PlayState("TimerTutorial_Step1");
  Invoke([this] { Step2(); }, STEP_1_DURATION, "Step2");
}

void TutorialController::Step2() {
  RemoveOverflowTap();
  CancelInvoke("Step2");  // a tap comes before the automatic call, which then never comes
  if (activeStep == 2) return;
  activeStep = 2;
  Raise(timerObject.get(), 10);
  Raise(timerAnimationObject.get(), 11);
  if (bonusTimeText) Raise(&bonusTimeText->gameObject(), 11);
  Raise(catFace.get(), 12);
  PlayState("TimerTutorial_Step2");
  StartCoroutine(CatFaceFlight());
}

engine::Routine TutorialController::CatFaceFlight() {
  // The star mark that wins the cat.
  const std::size_t catStar = CatStarIndex(timer() ? timer()->timerStarsDisablingConfig : std::vector<int>{});
  const engine::Ref<engine::Image> starMark =
      catStar < timerStarsImages.size() ? timerStarsImages[catStar] : engine::Ref<engine::Image>();
  while (!starMark || !starMark->gameObject().activeInHierarchy()) co_await engine::NextFrame{};
  GameObject* star = &starMark->gameObject();
  if (GameObject* face = catFace.get()) {
    engine::Ref<GameObject> faceRef(face);
    const Vec2 start = face->transform().position();
    const Vec2 end = star->transform().position();
    auto fly = engine::Tween(
        CAT_FACE_ANIMATION_DURATION,
        [faceRef, start, end](float p) {
          if (GameObject* f = faceRef.get()) {
            f->transform().SetPosition(start + (end - start) * p);
            f->transform().localScale = Vec2{1, 1} * (1 - 0.9f * p);
          }
        },
        engine::Ease::InQuint);
    co_await fly;
  }
  Step3();
}

void TutorialController::Step3() {
  if (activeStep == 3) return;
  activeStep = 3;
  SetActive(catFace.get(), false);
  if (TimerLogicHandler* t = timer()) {
    // The cat sits on the star that wins it.
    const std::size_t catStar = CatStarIndex(t->timerStarsDisablingConfig);
    if (catStar < t->definition.defaultStarsSprites.size()) t->definition.defaultStarsSprites[catStar] = timerStarWithCatEnabled;
    if (catStar < t->definition.starDisableSprite.size()) t->definition.starDisableSprite[catStar] = timerStarWithCatDisabled;
    t->SetStarsAvailability();
  }
  StartCoroutine(TimerFlight());
}

std::size_t TutorialController::CatStarIndex(const std::vector<int>& thresholds) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < thresholds.size(); ++i)
    if (thresholds[i] > thresholds[best]) best = i;
  return best;
}

float TutorialController::FallTarget(const std::vector<int>& thresholds, float timeLeft) {
  const std::size_t n = thresholds.size();
  if (n == 0) return timeLeft;
  if (n == 1) return static_cast<float>(thresholds[0]);
  return (static_cast<float>(thresholds[n - 2]) + static_cast<float>(thresholds[n - 1])) * 0.5f;
}

engine::Routine TutorialController::TimerFlight() {
  if (TimerLogicHandler* t = timer()) {
    auto record = config().levels.GetLevelConfigById(ActiveLevel());
    const float start = t->GetTimeLeft();
    const float target = FallTarget(record ? record->time_limit_config : t->timerStarsDisablingConfig, start);
    auto fall = engine::Tween(
        TIMER_PROGRESS_ANIMATION_DURATION,
        [this, start, target](float p) {
          TimerLogicHandler* timer = this->timer();
          if (!timer) return;
          timer->SetTimeLeft(start - (start - target) * p);
          GameEventsManager::OnCoreGameTimerTick.Raise();
          // A paused timer ignores the tick; the bar and the stars follow all the same.
          if (TimerLogicHandler* still = this->timer()) {
            still->UpdateFill();
            still->SetStarsAvailability();
          }
        },
        engine::Ease::InQuint);
    co_await fall;
  }
  SetActive(useBoosterText.get(), true);
  SetActive(arrow.get(), true);
  PlayState("TimerTutorial_Step3");
  // "BoostersPanel", the time booster's panel, above everything else.
  GameObject* boostersPanel = boosterTimerButton ? boosterTimerButton->gameObject().parent() : nullptr;
  if (boostersPanel && boostersPanel->activeInHierarchy()) Raise(boostersPanel, 10);
  if (GameObject* dim = overflow.get())
    if (auto* image = dim->GetComponent<engine::Image>()) image->sprite = boosterOverflow;
  readyToUse = true;
}

// --- the booster -----------------------------------------------------------------

void TutorialController::Update() {
  CoreGameController::Update();
  // The lesson shows what time costs: the clock stands still until the booster
  // is used (or cannot be), whatever pauses and unpauses it meanwhile.
  if (TimerLogicHandler* t = timer()) t->heldByTutorial = !tutorialCompleted;
  if (!readyToUse || tutorialCompleted) return;
  BoostersLogicHandler* b = boosters();
  if (pressed_) {
    // The press did not use the booster (none left on a replay): it asked for
    // an ad, whose end is waited for (a paid one uses the booster, which
    // completes the tutorial), or nothing could be done at all.
    if (!b || !b->AdRequestUnderWay()) LetGo();
    return;
  }
  const engine::Input& in = engine::Input::Get();
  if (in.touchCount() == 0 && !in.GetMouseButton(0)) return;
  pressed_ = true;
  // The lesson's booster is a gift: its refill costs none of the player's own.
  if (TimerLogicHandler* t = timer(); t && !alreadyClicked) t->nextRefillIsGift = true;
  if (boosterTimerButton) boosterTimerButton->Press();
  if (TimerLogicHandler* t = timer()) t->nextRefillIsGift = false;
}

void TutorialController::OnBoosterTimerClick() {
  if (alreadyClicked) return;
  alreadyClicked = true;
  if (TimerLogicHandler* t = timer()) {
    t->timerCapacity = static_cast<int>(TIME_AFTER_BOOSTER);
    t->SetTimeLeft(TIME_AFTER_BOOSTER);
    t->SetPause(true);
  }
  SetActive(useBoosterText.get(), false);
  SetActive(arrow.get(), false);
  tutorialCompleted = true;
  StartCoroutine(WatchRefill());
}

// The booster could not be used (none left, no ad): the tutorial lets the
// player go on rather than hold the round behind its dim.
void TutorialController::LetGo() {
  tutorialCompleted = true;
  if (TimerLogicHandler* t = timer()) t->SetPause(false);
  SetActive(useBoosterText.get(), false);
  SetActive(arrow.get(), false);
  FadeOut();
}

engine::Routine TutorialController::WatchRefill() {
  engine::Animator* refill = timerAnimationObject ? timerAnimationObject->GetComponent<engine::Animator>() : nullptr;
  engine::Ref<engine::Animator> watched(refill);
  for (;;) {
    engine::Animator* a = watched.get();
    if (!a || !a->gameObject().activeInHierarchy() || !a->GetCurrentAnimatorStateInfo(0).IsName("CoreGame_Timer_Main"))
      break;
    co_await engine::NextFrame{};
  }
  FadeOut();
}

void TutorialController::FadeOut() {
  if (fadingOut_) return;
  fadingOut_ = true;
  PlayState("TimerTutorial_FadeOut");
  const float seconds = tutorialAnimator ? tutorialAnimator->GetCurrentAnimatorStateInfo(0).length() : 0.0f;
  StartCoroutine(FinishFadeOut(seconds));
}

engine::Routine TutorialController::FinishFadeOut(float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (tutorialAnimator) tutorialAnimator->gameObject().SetActive(false);
  LowerAll();
}

void TutorialController::OnCoreGameTick() {
  if (!waitingFirstTick_) return;
  waitingFirstTick_ = false;
  GameEventsManager::OnCoreGameTimerTick.Unsubscribe(this, &TutorialController::OnCoreGameTick);
  if (TimerLogicHandler* t = timer()) t->SetPause(true);
}

// --- drawing above the dim ------------------------------------------------------

void TutorialController::Raise(GameObject* object, int order) {
  if (!object) return;
  for (const Raised& r : raised_)
    if (r.object.get() == object) return;
  auto* canvas = object->GetComponent<engine::Canvas>();
  if (!canvas) canvas = object->AddComponent<engine::Canvas>();
  auto* group = object->GetComponent<engine::CanvasGroup>();
  if (!group) group = object->AddComponent<engine::CanvasGroup>();
  raised_.push_back({ObjRef(object), canvas->overrideSorting, canvas->sortingOrder, group->blocksRaycasts});
  canvas->overrideSorting = true;
  canvas->sortingOrder = order;
  group->blocksRaycasts = false;
}

void TutorialController::LowerAll() {
  for (const Raised& r : raised_) {
    GameObject* o = r.object.get();
    if (!o) continue;
    if (auto* canvas = o->GetComponent<engine::Canvas>()) {
      canvas->overrideSorting = r.overrideSorting;
      canvas->sortingOrder = r.sortingOrder;
    }
    if (auto* group = o->GetComponent<engine::CanvasGroup>()) group->blocksRaycasts = r.blocksRaycasts;
  }
  raised_.clear();
}
