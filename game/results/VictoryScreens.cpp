/*
 * Sets up the result screens and runs the steps in which they differ from their base. Each
 * OnEnable fills scoreDelta and the star sequence first and then calls the base's OnEnable, which
 * works from them. After the stars, a screen either starts the next level or goes on with its
 * shelter or booster scene. Those scenes are chains: a handler triggers an animation, its end
 * event returns through a relay, and the next handler runs. The relays find a screen through its
 * static Instance, so a screen that takes part in a chain has to call TakeInstance.
 */
#include "game/results/VictoryScreens.h"

#include "game/audio/AudioManager.h"
#include "game/common/GameEventsManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/UserBoostersContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

using Controller = VictoryScreen_SceneController;

constexpr int kFirstCatLevel = CatsConfig::Core::MIN_LEVEL_FOR_REWARDS;

bool FirstRun(const engine::Behaviour& screen) { return !Controller::OutcomeOf(screen.gameObject()).replay; }

template <class Screen>
void TakeInstance(Screen* screen) {
  // Replaces an Instance that is gone or disabled, such as one left from an earlier showing; one
  // that is still active keeps its place.
  if (!Screen::Instance || !Screen::Instance->isActiveAndEnabled()) Screen::Instance = screen;
}

// The star sequences of the screens, by family.
constexpr StarSequence kTwoStars{.stars = 2};
// A starting point: the screens copy it and change single fields. Fields not named here keep
// StarSequence's own defaults.
constexpr StarSequence kThreeStars{.stars = 3, .catWithLastStar = true};

}  // namespace

// --- 1 star -------------------------------------------------------------------

void VictoryScreen_1star::OnEnable() {
  sequence = {};
  // Only a round that earned its star shows one.
  const bool earned = Controller::OutcomeOf(gameObject()).stars > 0;
  // A round with 0 stars also lands on this screen and gives a delta of 0; any positive count
  // gives 1.
  scoreDelta = earned ? 1 : 0;
  if (!earned) {
    // Dropped before the base's OnEnable runs, so that it finds no centre star to light. The
    // references are not restored here; the next showing is a fresh copy of the layer.
    starCenter = nullptr;
    starCenterFly = nullptr;
    if (finalStar && unlitStarSprite) finalStar->sprite = unlitStarSprite;
  }
  VictoryScreen_Base::OnEnable();
}

// --- 2 stars ------------------------------------------------------------------

void VictoryScreen_2stars::OnEnable() {
  scoreDelta = 2;
  sequence = kTwoStars;
  sequence.rewardsAfterArc = true;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_2starsNoRewards::OnEnable() {
  scoreDelta = 2;
  sequence = kTwoStars;
  sequence.arcOnReplay = true;
  VictoryScreen_Base::OnEnable();
}

void VictoryScreen_2starsNoRewards::RemoveUIElements() { StartNextLevel(); }

// --- 3 stars, a cat for the shelter -------------------------------------------------

void VictoryScreen_3stars::OnEnable() {
  scoreDelta = 3;
  sequence = kThreeStars;
  sequence.centreStarSound = false;
  sequence.rewardsAfterArc = true;
  // True on the first cat level itself, not on the levels above it. The handlers below read it to
  // choose how the chain ends.
  showOnlyShelterButton = player().progress.GetActiveLevel() == kFirstCatLevel;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3stars::RemoveUIElements() {
  ClearResultCard();
  Show(catCloud, false);
  Show(rays, false);
  Show(shine, false);
  // The cat stays where it is: it is the one that flies into the shelter.
  Invoke([this] { ShowCatShelter(); }, 0.25f, "ShowCatShelter");
}

// First link of the shelter chain: the end of ScaleAnim comes back as OnShelterScaleAnimEnd.
void VictoryScreen_3stars::OnCatsFlightEnd() {
  Show(cat, false);
  Trigger(shelter, "ScaleAnim");
}

void VictoryScreen_3stars::OnShelterScaleAnimEnd() {
  // On the first cat level the chain stops here with the exclamation mark. Otherwise ButtonAnim_1
  // leads to OnShelterButtonFirstAnimEnd, which shows the reload button, whose appearance leads to
  // OnReloadButtonShowAnimEnd and the map button.
  if (showOnlyShelterButton) {
    if (shelter) Show(shelter->Find("Exclamation"));
  } else {
    Trigger(shelter, "ButtonAnim_1");
  }
  ShowShelterCountAndFinalStars();
}

void VictoryScreen_3stars::OnShelterButtonFirstAnimEnd() {
  if (!showOnlyShelterButton) Show(reloadButton);
}

void VictoryScreen_3stars::OnReloadButtonShowAnimEnd() {
  if (!showOnlyShelterButton) MoveButtonsApart();
  Show(mapButton);
}

// --- 3 stars, a replay of a level that gave its cat -----------------------------------

void VictoryScreen_3starsNoCatInHaven::OnEnable() {
  scoreDelta = 2;
  sequence = kThreeStars;
  sequence.scoreOnFlights = false;
  sequence.rewardsAfterArc = true;
  showOnlyShelterButton = player().progress.GetActiveLevel() == kFirstCatLevel;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsNoCatInHaven::OnShelterButtonFirstAnimEnd() {
  if (!showOnlyShelterButton) Show(reloadButton);
}

// Unlike in 3stars, the map button is not shown from this step.
void VictoryScreen_3starsNoCatInHaven::OnReloadButtonShowAnimEnd() {
  if (!showOnlyShelterButton) MoveButtonsApart();
}

// --- 3 stars on the first levels --------------------------------------------------------

void VictoryScreen_3starsNoRewards::OnEnable() {
  scoreDelta = 3;
  sequence = kThreeStars;
  // kThreeStars turns this on, but no cat is earned on these levels.
  sequence.catWithLastStar = false;
  sequence.arcOnReplay = true;
  VictoryScreen_Base::OnEnable();
}

void VictoryScreen_3starsNoRewards::RemoveUIElements() { StartNextLevel(); }

// --- 3 stars, the shelter is full ---------------------------------------------------------

void VictoryScreen_3starsNoSpace::OnEnable() {
  scoreDelta = 3;
  sequence = kThreeStars;
  sequence.catWithLastStar = false;
  sequence.rewardsAfterArc = true;
  sequence.arcOnReplay = true;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsNoSpace::RemoveUIElements() {
  ClearResultCard();
  // Unlike 3stars, this screen hides the cat along with its cloud.
  Show(cat, false);
  Show(catCloud, false);
  Show(rays, false);
  Show(shine, false);
  // Set before the delayed ShowCatShelter runs, so the shelter appears with the flag already in
  // place.
  havenIsFull = true;
  Invoke([this] { ShowCatShelter(); }, 0.25f, "ShowCatShelter");
}

void VictoryScreen_3starsNoSpace::OnCatsFlightEnd() {
  // The cat stays at the door.
  Trigger(shelter, "ScaleAnim");
}

// The refusal plays in turn: the shelter's CapacityFull ends in OnShelterCapacityAnimEnd, which
// sets the trigger of the same name on the cat, and its end calls OnCatCapacityAnimEnd.
void VictoryScreen_3starsNoSpace::OnShelterScaleAnimEnd() {
  Trigger(shelter, "CapacityFull");
  // The cat's animation controller answers this event by turning the cat sad.
  GameEventsManager::OnShelterHasNoSpace.Raise();
}

void VictoryScreen_3starsNoSpace::OnShelterCapacityAnimEnd() { Trigger(cat, "CapacityFull"); }

// Last link of the refusal: the notice, the advice and the three buttons appear together, and the
// capacity count follows 0.15 s later.
void VictoryScreen_3starsNoSpace::OnCatCapacityAnimEnd() {
  AudioManager::Instance().PlaySFX(CatsConfig::Sound::SHELTER_NO_SPACE);
  Trigger(shelter, "HideAnim");
  Show(shelterCapacityBg, false);
  Trigger(cat, "ScaleDown");
  Show(shelterCapacityNotice);
  Show(shelterCapacityAdvice);
  Trigger(shelter, "NoSpaceFinalAnim");
  Show(reloadButton);
  Show(playButton);
  Show(mapButton);
  Invoke([this] { ShowCapacity(); }, 0.15f, "ShowCapacity");
}

void VictoryScreen_3starsNoSpace::OnShelterButtonFirstAnimEnd() { Show(reloadButton); }

// --- 3 stars, the first win of level 3 ----------------------------------------------------------

void VictoryScreen_3starsTutorial::OnEnable() {
  scoreDelta = 3;
  sequence = kThreeStars;
  // Cleared before the base's OnEnable, so a new showing starts with no gift under way and none
  // given.
  flightStarted_ = boosterGiven_ = false;
  VictoryScreen_Base::OnEnable();
  TakeInstance(this);
}

void VictoryScreen_3starsTutorial::RightStarFlyAnim() {
  // A call that arrives after a skip must not restart the flight over the final state.
  if (finalStateShown) return;
  Show(boosterOverlay, false);
  Show(boosterFlyingIcon, false);
  Show(boosterTimeBg, false);
  if (!FirstRun(*this)) {
    // The booster is a first-run gift; a replay still gets its way on.
    Show(starRightFly);
    Invoke([this] { ShowNextButton(); }, 1.0f, "ShowNextButton");
    return;
  }
  ShowStarFlight(starRightFly, true);
  // The gift is on its way from here: a skip from now on hands it over.
  flightStarted_ = true;
  // With the star's flight at 0 s, the paws come at 0.25 s and the booster at 0.75 s. A skip at
  // 0.5 s already credits the booster, because flightStarted_ is set; should this call still come,
  // BoosterFlightAnim returns at once.
  Invoke([this] { BoosterFlightAnim(); }, 0.75f, "BoosterFlightAnim");
  Invoke([this] { CreatePawsProgress(); }, 0.25f, "CreatePawsProgress");
}

void VictoryScreen_3starsTutorial::RemoveUIElements() { StartNextLevel(); }

void VictoryScreen_3starsTutorial::SkipAnimations() {
  // Read before the base call, which can bring on the final state. A skip made when the final
  // state is already shown therefore gives nothing.
  const bool wasFinal = finalStateShown;
  VictoryScreen_Base::SkipAnimations();
  // The skip hides the flying booster; once its flight has begun it is the
  // player's all the same.
  if (!wasFinal && flightStarted_) SetBoosterCount();
}

void VictoryScreen_3starsTutorial::BoosterFlightAnim() {
  // After a skip the booster is already the player's: no overlay over the final state.
  if (finalStateShown) return;
  Show(boosterOverlay);
  Show(boosterTimeBg);
  Show(boosterFlyingIcon);
}

void VictoryScreen_3starsTutorial::OnBoosterFlightAnimStart() {
  Show(boosterTimeBg);
  Show(boosterTimeIcon);
}

void VictoryScreen_3starsTutorial::OnBoosterFlightAnimEnd() {
  Trigger(boosterTimeIcon, "Pulse");
  // A skip within these 0.05 s credits the booster first; the delayed call then stops at
  // boosterGiven_.
  Invoke([this] { SetBoosterCount(); }, 0.05f, "SetBoosterCount");
}

void VictoryScreen_3starsTutorial::SetBoosterCount() {
  // Both the end of the flight and a skip lead here, so the flag is set before the credit and
  // keeps the gift at one booster.
  if (boosterGiven_) return;
  boosterGiven_ = true;
  Show(boosterTimeIcon);
  // The size of the gift, not the player's total of time boosters.
  if (boosterTimeIconCount) boosterTimeIconCount->text = "1";
  player().boosters.ChangeBoosterCountById(CatsConfig::Boosters::BOOSTER_TYPE_TIME, 1);
  Invoke([this] { ShowNextButton(); }, 1.0f, "ShowNextButton");
}
