/*
 * Runs a round's cut and time boosters. InitializeListeners ties the drag, drop, press and click
 * events to the handlers and KillListeners unties them. Using a booster raises a GameEventsManager
 * event for others to act on, while asking for one with none in stock spawns BoosterAd, which
 * waits for a rewarded ad and credits the store. isLockBooster is shared by both boosters and
 * keeps a second ad from being requested during that wait.
 */
#include "game/core/BoostersLogicHandler.h"

#include <exception>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/object/scene.h"
#include "engine/services/ads.h"
#include "engine/services/services.h"
#include "game/audio/AudioManager.h"
#include "game/common/GameEventsManager.h"
#include "game/common/StatisticIncrement.h"
#include "game/core/DragNDropTriggers.h"
#include "game/core/RopeHandler.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/stats/AdsService.h"
#include "game/stats/StatisticsIncrementsCats.h"

using DragNDropFunctional::DragNDropTriggers;
using engine::GameObject;

namespace {
constexpr int kCut = CatsConfig::Boosters::BOOSTER_TYPE_CUT_THE_ROPE;
constexpr int kTime = CatsConfig::Boosters::BOOSTER_TYPE_TIME;

// A null object is no booster, so handlers that begin with this test need no null check of their
// own.
bool IsBooster(const GameObject* o) { return o && LowerTag(o->tag()) == RopeHandler::TAG_BOOSTER_ROPE; }
void Stat(const char* group, const char* name) { StatisticIncrement::Instance().Increment(group, name, 1); }
}  // namespace

BoostersLogicHandler::BoostersLogicHandler(UserBoostersContainer& boosters, UserCoreProgressContainer& progress,
                                           Definition definitionGiven)
    : definition(std::move(definitionGiven)), boosters_(boosters), progress_(progress) {}

int BoostersLogicHandler::Count(int id) const { return boosters_.GetBoostersCountById(id); }

// Coroutines waiting on an ad hold a weak pointer to this flag and read it before touching the
// handler again.
BoostersLogicHandler::~BoostersLogicHandler() {
  *alive_ = false;
  KillListeners();
}

void BoostersLogicHandler::InitializeListeners() {
  // Clearing first keeps a repeated call from registering the handlers twice.
  KillListeners();
  listening_ = true;
  cutRopeDragginActive = false;
  DragNDropTriggers::OnBeginDraggedObject.Subscribe(this, &BoostersLogicHandler::OnBeginDraggedBoosterCutRopeHandler);
  // Subscribed ahead of OnBoosterDroppedOnRope, which asks for the rope to be destroyed, because
  // this handler still needs the rope's position.
  DragNDropTriggers::SuccessfulDropOnSceneObject.Subscribe(this, &BoostersLogicHandler::DraggedTestAction);
  DragNDropTriggers::OnFinishDraggedObject.Subscribe(this, &BoostersLogicHandler::OnFinishDraggedBoosterCutRopeHandler);
  DragNDropTriggers::SuccessfulDropOnSceneObject.Subscribe(this, &BoostersLogicHandler::OnBoosterDroppedOnRope);
  DragNDropTriggers::OnPointerDownObject.Subscribe(this, &BoostersLogicHandler::OnBoosterPointerDown);
  if (definition.boosterTimerButton)
    timerListener_ = definition.boosterTimerButton->onClick.AddListener([this] { OnBoosterTimerClickButtonHandler(); });
  GameEventsManager::OnBoosterCountChanged.Subscribe(this, &BoostersLogicHandler::OnBoosterChanged);
}

void BoostersLogicHandler::KillListeners() {
  // Every click action of the time booster button goes, the round's own included.
  if (definition.boosterTimerButton) definition.boosterTimerButton->onClick.RemoveAllListeners();
  timerListener_ = 0;
  // The button above is cleared even when nothing was subscribed. Every Subscribe in
  // InitializeListeners needs its match below, or an event would keep a pointer to a destroyed
  // handler.
  if (!listening_) return;
  listening_ = false;
  DragNDropTriggers::OnBeginDraggedObject.Unsubscribe(this, &BoostersLogicHandler::OnBeginDraggedBoosterCutRopeHandler);
  DragNDropTriggers::SuccessfulDropOnSceneObject.Unsubscribe(this, &BoostersLogicHandler::DraggedTestAction);
  DragNDropTriggers::OnFinishDraggedObject.Unsubscribe(this,
                                                       &BoostersLogicHandler::OnFinishDraggedBoosterCutRopeHandler);
  DragNDropTriggers::SuccessfulDropOnSceneObject.Unsubscribe(this, &BoostersLogicHandler::OnBoosterDroppedOnRope);
  DragNDropTriggers::OnPointerDownObject.Unsubscribe(this, &BoostersLogicHandler::OnBoosterPointerDown);
  GameEventsManager::OnBoosterCountChanged.Unsubscribe(this, &BoostersLogicHandler::OnBoosterChanged);
}

void BoostersLogicHandler::InitializeCounter() {
  // Goes through the change handler so that the badges are right before the first change arrives.
  OnBoosterChanged(kCut, Count(kCut));
  OnBoosterChanged(kTime, Count(kTime));
}

void BoostersLogicHandler::OnBoosterChanged(int id, int count) {
  // Any id other than the cut booster's lands on the time badge.
  engine::Text* badge = id == kCut ? definition.boosterRopeCount.get() : definition.boosterTimeCount.get();
  if (!badge) return;
  // A count of 7 shows as 7, 99 as 99 and 100 as 99+; at 0 the text is empty and the badge is
  // hidden.
  badge->text = count <= 0 ? "" : count >= 100 ? "99+" : std::to_string(count);
  badge->gameObject().SetActive(count != 0);
  if (GameObject* parent = badge->gameObject().parent())
    if (GameObject* bg = parent->Find("CountBg"))
      if (auto* img = bg->GetComponent<engine::Image>())
        img->sprite = count != 0 ? definition.boosterNormalSprite : definition.boosterAdsSprite;
}

// --- the cut booster -----------------------------------------------------------

void BoostersLogicHandler::OnBoosterPointerDown(GameObject* boosterCutRope) {
  if (!IsBooster(boosterCutRope) || RoundFinished()) return;
  // The ad is offered on the press, because the drag handler ignores a booster with none in stock.
  // The lock stops further presses from asking again while an ad is pending.
  if (Count(kCut) <= 0 && CatsConfig::App::ADS_ENABLED && !isLockBooster) engine::Spawn(BoosterAd(kCut));
}

engine::Task<bool> BoostersLogicHandler::ShowRewardedAndWait() {
  // The ad this booster asked for: it counts only once it has opened (which
  // resets the service's flags), and a failed show ends the wait.
  struct Watch {
    int opened = 0;
    bool failed = false;
  };
  auto watch = std::make_shared<Watch>();
  // Keeping this pointer means the listeners are removed from the very service they were added to,
  // even if another comes into force during the wait.
  std::shared_ptr<engine::AdsService> net = engine::Services::Current().ads;
  if (net) {
    // Subscribed before Show is called, so that an ad opening at once is still noticed. The two
    // addresses name each subscription for the matching Unsubscribe.
    net->onOpened.Subscribe(watch.get(), &watch->opened, [watch] { ++watch->opened; });
    net->onShowFailed.Subscribe(watch.get(), &watch->failed, [watch](const std::string&) { watch->failed = true; });
  }
  auto unsubscribe = [net, watch] {
    if (!net) return;
    net->onOpened.Unsubscribe(watch.get(), &watch->opened);
    net->onShowFailed.Unsubscribe(watch.get(), &watch->failed);
  };
  bool shown = false;
  try {
    auto show = AdsService::Instance().Show("");
    shown = co_await show;
    // An ad that never opens nor closes must not hold the lock for ever.
    constexpr int kMaxChecks = 1200;  // two minutes at 100 ms
    // IsClosed is asked only after an opening was seen, since until then its answer may belong to
    // an earlier ad. A show that returned false skips the wait.
    for (int checks = 0; shown && !watch->failed && !(watch->opened > 0 && AdsService::Instance().IsClosed());
         ++checks) {
      if (checks >= kMaxChecks) {
        engine::Log::Warning("The rewarded ad never closed; the booster stops waiting");
        watch->failed = true;
        break;
      }
      co_await engine::WaitSeconds(0.1);
    }
  } catch (...) {
    // Without this the listeners would stay on the service after a throw.
    unsubscribe();
    throw;
  }
  unsubscribe();
  // An ad that opened but was closed before earning the reward gives false, and so does one that
  // timed out, as the loop marks it failed.
  co_return shown && !watch->failed && watch->opened > 0 && AdsService::Instance().IsRewarded();
}

engine::Task<void> BoostersLogicHandler::BoosterAd(int id) {
  std::weak_ptr<bool> alive = alive_;
  // The store outlives this handler, which may be gone when the ad closes.
  UserBoostersContainer& boosters = boosters_;
  isLockBooster = true;
  Stat("ads", "ads_rewarded_show");
  // Both catch blocks end the error here so that control reaches the unlocking below; otherwise
  // the lock would stay set and this handler would offer no more ads.
  try {
    auto ad = ShowRewardedAndWait();
    bool paid = co_await ad;
    if (paid) {
      boosters.ChangeBoosterCountById(id, 1);
      // The cut booster is only credited, since using it takes a rope to drop it on.
      if (id == kTime) {
        // The paid time booster is used at once.
        AudioManager::Instance().PlaySFX(CatsConfig::Sound::BOOSTER_TIMER);
        GameEventsManager::OnBoosterTimerClick.Raise();
        Stat("progress", "progress_timer_click");
      }
    }
  } catch (const std::exception& e) {
    engine::Log::Error("Rewarded ad for booster " + std::to_string(id) + " failed: " + e.what());
    Stat("ads", "ads_rewarded_error");
  } catch (...) {
    engine::Log::Error("Rewarded ad for booster " + std::to_string(id) + " failed");
    Stat("ads", "ads_rewarded_error");
  }
  // The handler may have gone during the wait, so its member is written only if the flag still
  // exists and is true.
  if (auto a = alive.lock(); a && *a) isLockBooster = false;
}

void BoostersLogicHandler::OnBeginDraggedBoosterCutRopeHandler(GameObject* boosterCutRope) {
  if (!IsBooster(boosterCutRope) || Count(kCut) < 1) return;
  // Keeps ShowTooltip quiet until a drop on a rope or a new InitializeListeners clears it.
  cutRopeDragginActive = true;
  if (definition.boosterCutRopeTooltip) definition.boosterCutRopeTooltip->SetActive(false);
  if (auto* bg = definition.boosterCutRopeBackgroundImage.get()) {
    if (definition.boosterCutRopeSprites.size() > 1) bg->sprite = definition.boosterCutRopeSprites[1];
    bg->color = engine::Color::White();
  }
}

void BoostersLogicHandler::DraggedTestAction(GameObject*, GameObject* rope) {
  GameObject* effect = definition.CutEffect.get();
  if (!rope || !effect) return;
  // The rope's place on the board, relative to the centre of the design screen.
  engine::Vec2 board = rope->transform().localPosition();
  // Subtracting the parent's lower left corner makes the result independent of its pivot. On a 720
  // by 1280 area with a centred pivot, (100, -40) becomes (460, 600), and taking off half the
  // screen gives (100, -40) from the centre.
  if (GameObject* area = rope->parent()) board = board - area->transform().rect().min();
  effect->transform().anchoredPosition = {board.x - definition.screenWidth * 0.5f, board.y - definition.screenHeight * 0.5f};
  effect->SetActive(true);
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::BOOSTER_CUT_ROPE);
  if (GameObject* blow = effect->Find("CutBlow"); blow && blow->activeSelf())
    if (auto* anim = blow->GetComponentInChildren<engine::Animator>(); anim && anim->gameObject().activeSelf())
      anim->Play("Cut_Rope_Animation");
}

void BoostersLogicHandler::OnBoosterDroppedOnRope(GameObject* booster, GameObject* rope) {
  // With none in stock the drop neither cuts a rope nor charges anything.
  if (!IsBooster(booster) || Count(kCut) == 0) return;
  GameEventsManager::OnRopeMustBeDestroyed.Raise(rope);
  boosters_.ChangeBoosterCountById(kCut, -1);
  StatisticsIncrementsCats::Instance().IncrementProgressScissorsUsed();
  cutRopeDragginActive = false;
}

void BoostersLogicHandler::OnFinishDraggedBoosterCutRopeHandler(GameObject* boosterCutRope) {
  // The count is not checked here: the drop may just have spent the last booster, and the
  // background must still return to its resting look.
  if (!IsBooster(boosterCutRope)) return;
  if (auto* bg = definition.boosterCutRopeBackgroundImage.get()) {
    if (!definition.boosterCutRopeSprites.empty()) bg->sprite = definition.boosterCutRopeSprites[0];
    // Zero alpha makes the background invisible until the next drag.
    bg->color = {1, 1, 1, 0};
  }
}

void BoostersLogicHandler::ShowTooltip() {
  GameObject* tip = definition.boosterCutRopeTooltip.get();
  if (!tip || cutRopeDragginActive) return;
  tip->SetActive(true);
  engine::Ref<GameObject> ref(tip);
  // The tooltip is passed as a parameter because the coroutine outlives this lambda object, and
  // captures would go with it. The Ref reads as null if the tooltip is destroyed during the wait.
  auto hide = [](engine::Ref<GameObject> t) -> engine::Task<void> {
    co_await engine::WaitSeconds(1.5);
    if (t) t->SetActive(false);
  };
  engine::Spawn(hide(ref));
}

// --- the time booster ----------------------------------------------------------

void BoostersLogicHandler::OnBoosterTimerClickButtonHandler() {
  if (RoundFinished()) return;
  // While GetMaxLevel() is 4 the click works even with none in stock. No count is lowered here;
  // the handler only raises the event.
  if (Count(kTime) >= 1 || progress_.GetMaxLevel() == 4) {
    AudioManager::Instance().PlaySFX(CatsConfig::Sound::BOOSTER_TIMER);
    GameEventsManager::OnBoosterTimerClick.Raise();
    return;
  }
  if (CatsConfig::App::ADS_ENABLED && !isLockBooster) engine::Spawn(BoosterAd(kTime));
}

void CutAnimationEvents::Cut() {
  // Hides the parent of the object this sits on. DraggedTestAction activates the cut effect anew
  // for each cut, so an effect hidden this way comes back.
  if (GameObject* p = gameObject().parent()) p->SetActive(false);
}
