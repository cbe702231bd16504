/*
 * Drives the screen on which one cat is prepared: it builds the cat's page, shows the controls
 * that fit the cat's state, answers requests raised by the page, and plays a pending level-up.
 * Buttons and pages reach it through ShelterEventManager, and it raises events there itself to
 * leave the state. The level-up is a chain of timers, a coroutine and animation events, all keyed
 * on the player's pendingLevelUp, which is set on a level change and cleared once the popup is
 * due. Prizes are credited apart from that chain, so the popup and the star count only display
 * them.
 */
#include "game/shelter/Shelter_CatScreen.h"

#include <algorithm>
#include <string>

#include "engine/object/scene.h"
#include "game/audio/AudioManager.h"
#include "game/common/Events.h"
#include "game/common/GameEventsManager.h"
#include "game/common/Layers.h"
#include "game/common/StatisticIncrement.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigHavensContainer.h"
#include "game/data/SaturatingMath.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/results/PrizeManager.h"
#include "game/shelter/ShelterEventManager.h"
#include "game/shelter/ShelterState.h"
#include "game/shelter/ShelterUi.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatPage.h"

namespace {

using States = ShelterScreenState;

// Returned by value, so a range-for over the call keeps the list alive for the whole loop. The
// level must have a config entry, as the lookup's result is dereferenced directly.
RecordList<PrizeModel> LevelPrizes(const ConfigHavensContainer& levels, int level) {
  return levels.GetHavenConfigByLevel(level)->prize_models;
}

}  // namespace

// These subscriptions last from Awake to OnDestroy, unlike the level-change one, which is held
// only between OnEnable and OnDisable. Each handler then checks Instance, so with several cat
// screens alive a page's request is answered once.
void Shelter_CatScreen::Awake() {
  ShelterEventManager::OnResourceMissing.Subscribe(this, &Shelter_CatScreen::OnResourceMissing);
  ShelterEventManager::OnTutorialStep.Subscribe(this, &Shelter_CatScreen::OnTutorialStep);
  ShelterEventManager::OnPageControlsNeeded.Subscribe(this, &Shelter_CatScreen::OnPageControlsNeeded);
}

void Shelter_CatScreen::OnDestroy() {
  ShelterEventManager::OnResourceMissing.Unsubscribe(this, &Shelter_CatScreen::OnResourceMissing);
  ShelterEventManager::OnTutorialStep.Unsubscribe(this, &Shelter_CatScreen::OnTutorialStep);
  ShelterEventManager::OnPageControlsNeeded.Unsubscribe(this, &Shelter_CatScreen::OnPageControlsNeeded);
}

// The pages ask the cat screen in force.
void Shelter_CatScreen::OnResourceMissing(int resID) {
  if (Instance.get() == this) ShowNotEnoughResourcePopup(resID);
}
void Shelter_CatScreen::OnTutorialStep() {
  if (Instance.get() == this) HandleTutorialStep();
}
void Shelter_CatScreen::OnPageControlsNeeded() {
  if (Instance.get() == this) ShowPageControls();
}

void Shelter_CatScreen::OnEnable() {
  // The first screen enabled claims Instance, and a later one takes it only when the reference is
  // empty.
  if (!Instance) Instance = this;
  shelter::Show(notEnoughResourcePopup.get(), false);
  shelter::Show(popupOverlay.get(), false);

  GameEventsManager::OnHavenLevelChanged.Subscribe(this, &Shelter_CatScreen::SetShowLevelUp);

  // During the tutorial the back button stays hidden, so the player can't leave that way before
  // the steps are done.
  const bool tutorial = ShelterState::TutorialWithCat(player());
  if (tutorial && tutorialShadow) {
    StatisticIncrement::Instance().Increment(Events::GROUP_TUTORIALS, Events::TUTORIALS_HAVEN_PREPARE_TUTORIAL_LOADED);
    shelter::Show(tutorialShadow.get());
  }
  shelter::Show(backButton.get(), !tutorial);
  // The tap handler holds a Ref instead of a bare this and resolves it on every tap, so a tap does
  // nothing once the screen is gone.
  engine::Ref<Shelter_CatScreen> self(this);
  shelter::Bind(backButton.get(), [self] {
    if (Shelter_CatScreen* s = self.get()) s->NavigateBack();
  });

  // The popup's first step is only scheduled here, 0.05 s ahead, so InitScore still sees
  // pendingLevelUp set and can take the prize stars off the displayed total.
  InitLevelUpPopup();
  InitScore();

  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_PREPARE_SCREEN_OPENED);
  shelter::Sound(CatsConfig::Sound::SHELTER_SLOT_TAP);
}

void Shelter_CatScreen::OnDisable() {
  GameEventsManager::OnHavenLevelChanged.Unsubscribe(this, &Shelter_CatScreen::SetShowLevelUp);
  // A level-up left half-way starts again at the next opening.
  CancelInvoke();
  ClearStars();
}

void Shelter_CatScreen::CreateCatPages() {
  engine::GameObject* pages = catPages.get();
  if (!pages || !catPageTemplate) return;
  shelter::Show(pages);
  // Clearing first keeps a single page under the container however often the screen is entered.
  engine::Helper::Objects::Clear(*pages);
  engine::GameObject& page = gameObject().scene().Instantiate(*catPageTemplate, pages);
  // The page reads the stores from its first frame on: it works on this screen's session.
  for (SessionUser* user : page.GetComponentsInChildren<SessionUser>(true)) user->HandSession(sessionHandle());
  if (auto* storage = page.GetComponent<Shelter_CatPageStorage>()) storage->SetData(session().shelter.activeCatData);
  // catPage is the named child, not the instantiated root that carries the storage. It must be set
  // before ShowPageControls, which returns at once without it.
  catPage = shelter::Child(&page, "Shelter_PrepareCatPage");
  ShowPageControls();
}

// Picks one of three layouts. A saved cat gets the silhouette and play controls, an unsaved cat
// with every requirement met gets the find-home controls, and any other cat gets the resource
// panel. Pages can request this again through OnPageControlsNeeded after the cat changes.
void Shelter_CatScreen::ShowPageControls() {
  engine::GameObject* page = catPage.get();
  const auto& cat = session().shelter.activeCatData;
  if (!page || !cat) return;
  const bool saved = cat->catSaved;
  const bool ready = ShelterState::CheckCatRequirements(config().cats, *cat);
  shelter::Show(shelter::Child(page, "CatWrapper/Cat"), !saved);
  for (const char* name : {"Silhouette", "PlayTooltip", "PlayButtonWrapper"})
    shelter::Show(shelter::Child(page, name), saved);
  if (engine::GameObject* tip = shelter::Child(page, "FindHomeTooltip")) {
    shelter::Show(tip, !saved && ready);
    // Sounds on each call that finds the cat ready, not just on the change to ready.
    if (!saved && ready) shelter::Sound(CatsConfig::Sound::SHELTER_CAT_READY);
  }
  shelter::Show(shelter::Child(page, "FindButtonWrapper"), !saved && ready);
  shelter::Show(shelter::Child(page, "ResourcesPanel"), !saved && !ready);
  shelter::Show(shelter::Child(page, "ResourcesTooltip"), !saved && !ready);
}

void Shelter_CatScreen::HidePagesControls() {
  engine::GameObject* page = catPage.get();
  for (const char* name : {"ResourcesPanel", "FindHomeTooltip", "ButtonWrapper", "ResourcesTooltip"})
    shelter::Show(shelter::Child(page, name), false);
}

void Shelter_CatScreen::ShowNotEnoughResourcePopup(int resID) {
  shelter::Show(popupOverlay.get());
  shelter::Show(notEnoughResourcePopup.get());
  engine::Ref<Shelter_CatScreen> self(this);
  shelter::Bind(notEnoughCloseButton.get(), [self] {
    if (Shelter_CatScreen* s = self.get()) s->HideNotEnoughResourcePopup();
  });
  shelter::Bind(notEnoughSaveButton.get(), [self] {
    StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_POPUP_NOT_ENOUGH_PLAY);
    if (Shelter_CatScreen* s = self.get()) s->ScreenManagerToMap();
  });
  if (engine::Image* icon = notEnoughResourceIcon.get()) icon->sprite = GetResourceSprite(resID);
  // Any id other than pill or hairbrush gets the food text, whereas an id missing from the
  // resource map gets a null sprite.
  if (engine::Text* text = notEnoughText.get())
    text->SetKey(resID == CatsConfig::Resources::RESOURCE_TYPE_PILL        ? "shelter.out_of_pills"
                 : resID == CatsConfig::Resources::RESOURCE_TYPE_HAIRBRUSH ? "shelter.out_of_brushes"
                                                                           : "shelter.out_of_food");
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_POPUP_NOT_ENOUGH_LOAD);
}

void Shelter_CatScreen::HideNotEnoughResourcePopup() {
  shelter::Show(popupOverlay.get(), false);
  shelter::Show(notEnoughResourcePopup.get(), false);
}

// Goes from id to name through the config map, then to the first scene entry with that name.
// Returns null when either lookup fails.
std::shared_ptr<engine::Sprite> Shelter_CatScreen::GetResourceSprite(int resID) const {
  const auto& names = CatsConfig::Resources::map;
  auto name = names.find(resID);
  if (name == names.end()) return nullptr;
  for (const auto& field : resourcesData)
    if (field.resourceName == name->second) return field.resourceSprite;
  return nullptr;
}

// Each call advances one step. Index 0 swaps the shadow for the cloud and shows the first text,
// index 1 shows the second text, and index 2 completes the tutorial. Later calls only raise the
// index.
void Shelter_CatScreen::HandleTutorialStep() {
  if (tutorialCloud && tutorialCloudText && tutorialTextIndex == 0) {
    shelter::Show(tutorialShadow.get(), false);
    shelter::Show(tutorialCloud.get());
  }
  const int i = tutorialTextIndex;
  if (i <= 1 && tutorialCloudText) tutorialCloudText->SetKey(tutorialTexts[static_cast<std::size_t>(i)]);
  tutorialTextIndex = i + 1;
  if (i == 2) CompleteTutorial();
}

void Shelter_CatScreen::CompleteTutorial() {
  shelter::Show(tutorialCloud.get(), false);
  player().user.SetTutorialCompleted();
}

void Shelter_CatScreen::NavigateBack() {
  // The page is removed before the request is raised, so it is already being torn down when
  // listeners change the state.
  if (engine::GameObject* pages = catPages.get()) engine::Helper::Objects::Clear(*pages);
  ShelterEventManager::OnBackRequested.Raise();
}

void Shelter_CatScreen::ScreenManagerToMap() { Shelter_CatListScreen::ScreenManagerToMap(player()); }

// --- level-up -------------------------------------------------------------------

void Shelter_CatScreen::SetShowLevelUp(int newLevel) { player().shelter.pendingLevelUp = newLevel; }

void Shelter_CatScreen::InitLevelUpPopup() {
  engine::Ref<Shelter_CatScreen> self(this);
  shelter::Bind(levelUpObjects.takeButton.get(), [self] {
    if (Shelter_CatScreen* s = self.get()) s->TakeLevelUpPrizes();
  });
  shelter::Show(levelUpObjects.starAnim.get(), false);
  if (player().shelter.pendingLevelUp > 0) Invoke([this] { DelayedLevelUp(); }, 0.05f, "DelayedLevelUp");
}

void Shelter_CatScreen::InitScore() {
  // Skipped only when both score objects are missing; either one alone is enough to set up the
  // count.
  if (!scoreWrapper && !scoreValue) return;
  // The pending level's prize stars are already in the total; the flying
  // stars count them in before the player's eyes.
  prizeStars_ = 0;
  starsArrived_ = 0;
  if (player().shelter.pendingLevelUp > 0)
    for (const auto& prize : LevelPrizes(config().shelter, player().shelter.GetLevel()))
      if (prize && prize->entity_type == CatsConfig::PrizeTypes::PRIZE_TYPE_STARS)
        prizeStars_ = SaturatingMath::Add(prizeStars_, std::max(prize->count, 0));
  scoreFrom_ = SaturatingMath::Add(player().progress.GetStarsCount(), -prizeStars_);
  score = scoreFrom_;
  if (scoreValue) scoreValue->text = std::to_string(score);
}

// The bar starts at 0.75 and gains 0.1 every 0.1 s: 0.85, 0.95, then past 1, so the fill ends
// after three steps, about 0.3 s. The popup follows 0.5 s later.
void Shelter_CatScreen::DelayedLevelUp() {
  shelter::Show(levelUpObjects.starAnim.get());
  if (progressFill) progressFill->SetFillAmount(0.75f);
  shelter::Sound(CatsConfig::Sound::SHELTER_PROGRESS_BAR);
  fill_ = StartCoroutine(FillProgressBar());
}

engine::Routine Shelter_CatScreen::FillProgressBar() {
  while (progressFill && progressFill->fillAmount() < 1) {
    progressFill->SetFillAmount(progressFill->fillAmount() + 0.1f);
    co_await engine::WaitSeconds(0.1f);
  }
  if (progressFill) progressFill->SetFillAmount(0);
  shelter::Show(levelUpObjects.starAnim.get());
  // Checked again because the popup may have been opened meanwhile through its message, which
  // clears the pending level.
  if (player().shelter.pendingLevelUp > 0) Invoke([this] { ShowLevelUpPopup(); }, 0.5f, "ShowLevelUpPopup");
}

void Shelter_CatScreen::ShowLevelUpPopup() {
  StopCoroutine(fill_);
  shelter::Sound(CatsConfig::Sound::STARS_PULSE);
  // Cleared before the popup check, so the level-up doesn't replay at the next opening even if the
  // scene has no popup. Leaving the screen before this point keeps it pending.
  player().shelter.pendingLevelUp = 0;
  LevelUpObjects& o = levelUpObjects;
  if (!o.popup) return;
  shelter::Sound(CatsConfig::Sound::SHELTER_PROGRESS_BAR);
  // The level number stays hidden until the star animation's end event fills it in and shows it.
  if (o.levelValue) shelter::Show(&o.levelValue->gameObject(), false);
  if (engine::GameObject* wrapper = o.prizesWrapper.get(); wrapper && o.prizeTemplate) {
    engine::Helper::Objects::Clear(*wrapper);
    for (const auto& prize : LevelPrizes(config().shelter, player().shelter.GetLevel())) {
      if (!prize) continue;
      engine::GameObject& entry = gameObject().scene().Instantiate(*o.prizeTemplate, wrapper);
      if (auto* icon = shelter::ChildComponent<engine::Image>(&entry, "Icon"))
        icon->sprite = engine::Resources::Load<engine::Sprite>(PRIZE_PATH + prize->entity_type + "-" +
                                                               std::to_string(prize->entity_id));
      shelter::SetText(&entry, "Count", "x" + std::to_string(prize->count));
    }
  }
  shelter::Show(o.popup.get());
  shelter::Show(o.popupOverlay.get());
  StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_SCREEN_OPENED);
}

// Static and given its session, so a level's prizes can be credited without a cat screen existing.
void Shelter_CatScreen::CreditLevelUpPrizes(Session& session, int level) {
  PrizeManager::AddPrizes(session.player, LevelPrizes(session.config.shelter, level));
}

void Shelter_CatScreen::OnLevelUpPopupReady() {
  shelter::Show(scoreWrapper.get());
  shelter::Show(levelUpObjects.popupStarAnim.get());
  StartCoroutine(LevelUpStarsFlight());
}

// Ten stars start 0.05 s apart after a 0.5 s wait, so the last one starts at about 0.95 s and
// clearing comes at about 2 s. Each star's flight-end event drives UpdateScore.
engine::Routine Shelter_CatScreen::LevelUpStarsFlight() {
  co_await engine::WaitSeconds(0.5f);
  for (int i = 0; i < FLYING_STARS; ++i) {
    if (levelUpObjects.flyingStarTemplate && levelUpObjects.starWrapper) {
      engine::GameObject& star =
          gameObject().scene().Instantiate(*levelUpObjects.flyingStarTemplate, levelUpObjects.starWrapper.get());
      star.SetName(FLYING_STARS_NAME);
      shelter::Show(&star);
      starsToClear.emplace_back(&star);
    }
    co_await engine::WaitSeconds(0.05f);
  }
  Invoke([this] { ClearStars(); }, 1, "ClearStars");
}

void Shelter_CatScreen::ClearStars() {
  // A star may already be gone by now, so each Ref is tested before Destroy.
  for (auto& star : starsToClear)
    if (star) gameObject().scene().Destroy(star.get());
  starsToClear.clear();
}

// Computes the score from the number of arrivals instead of adding a rounded share each time, so
// no remainder is lost. With 100 stars before the level and a prize of 25, the first arrival shows
// 102, the third 107 and the tenth 125.
void Shelter_CatScreen::UpdateScore() {
  // The cap keeps a surplus flight-end event from pushing the count past the real total.
  starsArrived_ = std::min(starsArrived_ + 1, FLYING_STARS);
  // The product is taken in long long, since a large prize times ten could overflow an int.
  score = SaturatingMath::Add(
      scoreFrom_, static_cast<int>(static_cast<long long>(prizeStars_) * starsArrived_ / FLYING_STARS));
  if (scoreValue) scoreValue->text = std::to_string(score);
  if (scoreStar) scoreStar->SetTrigger("Pulse");
  shelter::Sound(CatsConfig::Sound::ADD_POINTS);
}

// Reached from both relays below. A repeated call is harmless, as it sets the same level number
// again.
void Shelter_CatScreen::OnLevelUpPopupStarAnimEnd() {
  engine::Text* level = levelUpObjects.levelValue.get();
  if (!level) return;
  level->SetKey(LEVEL_KEY, {engine::TextArg::Number("level", player().shelter.GetLevel())});
  shelter::Show(&level->gameObject());
}

// Adds nothing to the player's stores; it closes the popup and asks for the cat list. The request
// is raised even when the scene has no popup.
void Shelter_CatScreen::TakeLevelUpPrizes() {
  shelter::Sound(CatsConfig::Sound::AFTER_REWARD);
  LevelUpObjects& o = levelUpObjects;
  if (o.popup) {
    shelter::Show(o.popup.get(), false);
    shelter::Show(o.popupOverlay.get(), false);
    shelter::Show(scoreWrapper.get(), false);
    StatisticIncrement::Instance().Increment(Events::GROUP_HAVEN, Events::HAVEN_LEVEL_UP_REWARDS_TAKEN);
  }
  ShelterEventManager::OnStateRequested.Raise(States::catsList);
}

// --- animation-event relays -----------------------------------------------------

void Shelter_PrepareCat_AnimationEvents::OnAnimationEvent(const std::string& eventName) {
  // Animation events go to the screen held in Instance, and names not listed here are ignored.
  Shelter_CatScreen* screen = Shelter_CatScreen::Instance.get();
  if (!screen) return;
  if (eventName == "LevelUpPopupReady")
    screen->OnLevelUpPopupReady();
  else if (eventName == "LevelUpStarFlightEnd")
    screen->UpdateScore();
  else if (eventName == "LevelUpPopupStarAnimEnd")
    screen->OnLevelUpPopupStarAnimEnd();
}

void Shelter_PopupStarEvents::OnStarAnimEnd() {
  if (Shelter_CatScreen* screen = Shelter_CatScreen::Instance.get()) screen->OnLevelUpPopupStarAnimEnd();
}
