#include "game/shelter/Shelter_SceneController.h"

#include "game/audio/AudioManager.h"
#include "game/data/CatsConfig.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/shelter/Shelter_CatListScreen.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/ShelterUi.h"

void Shelter_SceneController::OnEnable() {
  if (!Instance) Instance = this;
  AudioManager::Instance().PlayMusic(CatsConfig::Sound::COMICS_THEME);

  auto& cats = UserCatsContainer::Instance();
  const States initial = UserContainer::Instance().IsTutorialActive() && cats.GetCatsCount() > 0
                             ? States::catsListTutorial
                             : States::catsList;
  catsData = &cats.GetCatsData();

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

bool Shelter_SceneController::CheckCatRequirements(const CatModel& catData) {
  const auto& given = catData.user_cat_satisfied_requirements_models;
  if (given.empty()) return false;
  auto kind = ConfigCatsContainer::Instance().GetCatConfigById(catData.cat_id);
  for (const auto& need : kind->cat_requirements_models) {
    if (!need) continue;
    for (const auto& entry : given)
      if (entry && entry->resource_id == need->resource_id && entry->resource_count < need->resource_count)
        return false;
  }
  return true;
}

void Shelter_SceneController::SetCatSaved() {
  if (activeCatData) activeCatData->catSaved = true;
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
