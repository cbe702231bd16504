#pragma once
// The shipped shelter layer on the headless engine, with a fresh data folder:
// a player past level 8 with their tutorial done (unless a test says
// otherwise), cats put into the store as a won level would, the shelter
// opened through the layer requests, and taps through the pointer path.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/data/CatModelsFactory.h"
#include "game/data/ConfigCatsContainer.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserContainer.h"
#include "game/data/UserCoreProgressContainer.h"
#include "game/data/UserHavenContainer.h"
#include "game/data/UserResourcesContainer.h"
#include "game/shelter/Shelter_CatScreen.h"
#include "game/shelter/Shelter_SceneController.h"
#include "../round/game_fixture.h"
#include "support/analytics.h"

namespace test {

using States = Shelter_SceneController::States;
constexpr const char* kPage = "PrepareCat/CatPages/CatPage/Shelter_PrepareCatPage/";

struct ShelterGame : Game {
  explicit ShelterGame(int maxLevel = 9, bool tutorialDone = true) {
    SetMaxLevel(maxLevel);
    SetTutorialDone(tutorialDone);
    UserContainer::Instance().SetResourceGiven(true);
  }

  // The stores are the process's: a test that tries several cases in one game
  // sets them again between cases.
  static void SetMaxLevel(int level) {
    auto model = *UserCoreProgressContainer::Instance().GetModel();
    model.max_level = model.active_level = level;
    UserCoreProgressContainer::Instance().SetUserModel(model);
  }
  static void SetTutorialDone(bool done) { UserContainer::Instance().GetModel()->tutorial_completed = done; }
  static void ClearCats() {
    for (const auto& [id, cat] : UserCatsContainer::Instance().GetCatsData()) cat->catSaved = true;
    UserCatsContainer::Instance().RemoveSavedCats();
  }
  void Close() {
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Shelter, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::Map, ScreenManagerParamsModel(0, false));
    ScreenManagerEventManager::OnScreenLayerUpdate.Raise(Layer::CoreGame, ScreenManagerParamsModel(0, false));
    scene().root().Find("Splash")->SetActive(false);
    runner->Step();
  }

  // A cat of `kind` in the store, given `given[i]` of its i-th need.
  std::shared_ptr<CatModel> AddCat(int kind, std::vector<int> given = {}) {
    auto cat = CatModelsFactory::GetCatModelById(kind);
    auto& entries = cat->user_cat_satisfied_requirements_models;
    for (std::size_t i = 0; i < given.size() && i < entries.size(); ++i) entries[i]->resource_count = given[i];
    UserCatsContainer::Instance().AddNewCatModel(cat);
    return cat;
  }
  // A configured cat kind with these needs (resource id, count) and points.
  static void Kind(int id, std::vector<std::pair<int, int>> needs, int points = 5) {
    auto kind = std::make_shared<CatConfigModel>();
    kind->cat_id = id;
    kind->add_points = points;
    for (auto [res, count] : needs)
      kind->cat_requirements_models.push_back(std::make_shared<CatRequirementsModel>(CatRequirementsModel{res, count}));
    auto all = ConfigCatsContainer::Instance().GetModels();
    all.push_back(kind);
    ConfigCatsContainer::Instance().SetModels(all);
  }
  static void Hold(int food, int hairbrush, int pill) {
    auto& r = UserResourcesContainer::Instance();
    const int want[] = {food, hairbrush, pill};
    for (int id = 1; id <= 3; ++id) r.IncreaseResourceById(id, want[id - 1] - r.GetResourceCountById(id));
  }

  void Open() {
    ShowLayer(Layer::Shelter);
    runner->Step();
  }

  engine::GameObject* S(const std::string& path) { return scene().root().Find("Layers/ShelterLayer/" + path); }
  engine::GameObject* P(const std::string& path) { return S(kPage + path); }
  static std::string TextOf(engine::GameObject* o) {
    auto* t = o ? o->GetComponentInChildren<engine::Text>(true) : nullptr;
    return t ? t->text : "<none>";
  }
  States State() { return Shelter_SceneController::ActiveState(); }

  // A tap at the object's centre, through the pointer path.
  using Game::TapOn;
  void TapOn(engine::GameObject* o) {
    ASSERT_TRUE(o) << "nothing to tap";
    TapOn(*o);
  }
  void TapPath(const std::string& path) { TapOn(S(path)); }

  std::vector<engine::GameObject*> Slots() {
    std::vector<engine::GameObject*> out;
    engine::GameObject* list = S("CatsList/Slots/Viewport/Content");
    for (std::size_t i = 0; i < list->childCount(); ++i) out.push_back(list->GetChild(i));
    return out;
  }
  // Opens the page of the i-th slot by a tap on it.
  void OpenSlot(std::size_t i) {
    TapOn(Slots().at(i));
    runner->Step();
  }
  int Held(int id) { return UserResourcesContainer::Instance().GetResourceCountById(id); }
};

}  // namespace test
