/*
 * Acts as a small state machine over the shelter's screen roots. Requests arrive as events or
 * direct calls and meet in SetSceneState, which shows one root and records its state; the screens
 * themselves start their work when shown. Instance names the controller in force, and the static
 * methods go through it or through the session passed in.
 */
#include "game/shelter/Shelter_SceneController.h"

#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/ShelterEventManager.h"
#include "game/shelter/ShelterUi.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatScreen.h"

void Shelter_SceneController::Awake() {
  ShelterEventManager::OnStateRequested.Subscribe(this, &Shelter_SceneController::OnStateRequested);
  ShelterEventManager::OnHideStatesRequested.Subscribe(this, &Shelter_SceneController::OnHideStatesRequested);
  ShelterEventManager::OnBackRequested.Subscribe(&Shelter_SceneController::OnBackButtonClick);
}

void Shelter_SceneController::OnDestroy() {
  ShelterEventManager::OnStateRequested.Unsubscribe(this, &Shelter_SceneController::OnStateRequested);
  ShelterEventManager::OnHideStatesRequested.Unsubscribe(this, &Shelter_SceneController::OnHideStatesRequested);
  ShelterEventManager::OnBackRequested.Unsubscribe(&Shelter_SceneController::OnBackButtonClick);
}

void Shelter_SceneController::OnStateRequested(States state) {
  // Every living controller is subscribed, even a disabled one, so this check keeps one request
  // from being carried out by several.
  if (Instance.get() == this) SetSceneState(state);
}

void Shelter_SceneController::OnHideStatesRequested() {
  if (Instance.get() == this) HideCanvases();
}

void Shelter_SceneController::OnEnable() {
  // The first controller stays in force; a later one does not displace it while it lives.
  if (!Instance) Instance = this;
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::SHELTER_THEME);

  const States initial = ShelterState::TutorialWithCat(player()) ? States::catsListTutorial : States::catsList;
  catsData = &player().cats.GetCatsData();

  canvases.clear();
  const std::pair<States, engine::Ref<engine::GameObject>*> roots[] = {
      {States::catsList, &catsListCanvas},
      {States::prepareCat, &prepareCatCanvas},
      {States::giveAwayCat, &giveAwayCatCanvas},
      {States::family, &familyCanvas},
      {States::catsListTutorial, &catsListTutorialCanvas}};
  for (const auto& [state, root] : roots)
    if (*root) canvases[state] = *root;
  // SetSceneState returns before hiding anything when the initial state has no root, so roots left
  // visible in the scene are hidden here first.
  HideCanvases();
  SetSceneState(initial);
}

void Shelter_SceneController::SetSceneState(States state) {
  auto it = canvases.find(state);
  // Checked before any side effect: a state that cannot be entered leaves the current screen, its
  // sounds and activeState as they were.
  if (it == canvases.end() || !it->second) return;
  // Sounds are stopped before the root is shown, so that those the new screen starts on opening
  // are not cut off.
  AudioManager::Instance().StopSFX();
  HideCanvases();
  shelter::Show(it->second.get());
  // Set after Show, so code that Show runs directly still sees the previous state here.
  activeState = state;
  if (state == States::prepareCat)
    if (Shelter_CatScreen* page = Shelter_CatScreen::Instance.get()) page->CreateCatPages();
}

void Shelter_SceneController::HideCanvases() {
  for (auto& [state, root] : canvases) shelter::Show(root.get(), false);
}

void Shelter_SceneController::OnBackButtonClick() {
  Shelter_SceneController* self = Instance.get();
  if (!self) return;
  self->player().cats.RemoveSavedCats();
  // In either list state, back only removes the saved cats and the screen stays as it is.
  const States s = self->activeState;
  if (s == States::prepareCat || s == States::giveAwayCat || s == States::family) {
    Shelter_CatListScreen::ResetState();
    self->SetSceneState(States::catsList);
  }
}

void Shelter_SceneController::SetCatSaved(Session& session) {
  session.player.cats.GiveAwayCat(session.shelter.activeCatData);
  auto& shelterStore = session.player.shelter;
  // The level is read on both sides of the increment, as the store may raise it there. If it goes
  // from 2 to 3, the prizes of level 3 are credited; if it stays at 2, nothing is.
  const int before = shelterStore.GetLevel();
  shelterStore.IncreaseCatsSavedOnLevel();
  if (shelterStore.GetLevel() > before) Shelter_CatScreen::CreditLevelUpPrizes(session, shelterStore.GetLevel());
}

Shelter_SceneController::States Shelter_SceneController::ActiveState() {
  Shelter_SceneController* self = Instance.get();
  return self ? self->activeState : States::catsList;
}

void Shelter_CatTransitionEvents::OnTransitionEnd() {
  // The list is put back to rest before it is hidden, so it does not reopen in its transition
  // state.
  Shelter_CatListScreen::ResetState();
  if (Shelter_SceneController* scene = Shelter_SceneController::Instance.get())
    scene->SetSceneState(Shelter_SceneController::States::prepareCat);
}
