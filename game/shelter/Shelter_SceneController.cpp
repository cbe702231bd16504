#include "game/shelter/Shelter_SceneController.h"

#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/ShelterUi.h"

void Shelter_SceneController::OnEnable() {
  if (!Instance) Instance = this;
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::SHELTER_THEME);

  const States initial = TutorialWithCat() ? States::catsListTutorial : States::catsList;
  catsData = &UserCatsContainer::Instance().GetCatsData();

  canvases.clear();
  const std::pair<States, engine::Ref<engine::GameObject>*> roots[] = {
      {States::catsList, &catsListCanvas},
      {States::prepareCat, &prepareCatCanvas},
      {States::giveAwayCat, &giveAwayCatCanvas},
      {States::family, &familyCanvas},
      {States::catsListTutorial, &catsListTutorialCanvas}};
  for (const auto& [state, root] : roots)
    if (*root) canvases[state] = *root;
  HideCanvases();
  SetSceneState(initial);
}

void Shelter_SceneController::SetSceneState(States state) {
  auto it = canvases.find(state);
  if (it == canvases.end() || !it->second) return;
  AudioManager::Instance().StopSFX();
  HideCanvases();
  shelter::Show(it->second.get());
  activeState = state;
  if (state == States::prepareCat)
    if (Shelter_CatScreen* page = Shelter_CatScreen::Instance.get()) page->CreateCatPages();
}

void Shelter_SceneController::HideCanvases() {
  for (auto& [state, root] : canvases) shelter::Show(root.get(), false);
}

void Shelter_SceneController::OnBackButtonClick() {
  UserCatsContainer::Instance().RemoveSavedCats();
  Shelter_SceneController* self = Instance.get();
  if (!self) return;
  const States s = self->activeState;
  if (s == States::prepareCat || s == States::giveAwayCat || s == States::family) {
    Shelter_CatListScreen::ResetState();
    self->SetSceneState(States::catsList);
  }
}

bool Shelter_SceneController::TutorialWithCat() {
  return UserContainer::Instance().IsTutorialActive() && UserCatsContainer::Instance().GetCatsCount() > 0;
}

bool Shelter_SceneController::CheckCatRequirements(const CatModel& catData) {
  // A cat given nothing is not ready, even when its kind asks for nothing.
  if (catData.user_cat_satisfied_requirements_models.empty()) return false;
  auto kind = ConfigCatsContainer::Instance().GetCatConfigById(catData.cat_id);
  for (const auto& need : kind->cat_requirements_models)
    if (need && !Shelter_CatListScreen::CheckRequirement(*need, catData)) return false;
  return true;
}

void Shelter_SceneController::SetCatSaved() {
  UserCatsContainer::Instance().GiveAwayCat(activeCatData);
  auto& haven = UserHavenContainer::Instance();
  const int before = haven.GetLevel();
  haven.IncreaseCatsSavedOnLevel();
  if (haven.GetLevel() > before) Shelter_CatScreen::CreditLevelUpPrizes(haven.GetLevel());
}

Shelter_SceneController::States Shelter_SceneController::ActiveState() {
  Shelter_SceneController* self = Instance.get();
  return self ? self->activeState : States::catsList;
}

void Shelter_CatTransitionEvents::OnTransitionEnd() {
  Shelter_CatListScreen::ResetState();
  if (Shelter_SceneController* scene = Shelter_SceneController::Instance.get())
    scene->SetSceneState(Shelter_SceneController::States::prepareCat);
}
