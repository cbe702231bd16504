#pragma once
// The cat shelter's layer: five full-screen states (the slot list, its
// first-time variant, the preparation page of one cat, the giveaway and the
// family), which one is shown, and the cat being handled.
//
// Opening the layer (OnEnable) plays the shelter's music and shows the list,
// or the tutorial list while the player's tutorial is on and a cat waits.
// Entering a state hides every root and shows the state's root, so a screen
// entered again runs its opening again.
#include <map>
#include <memory>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "game/data/Session.h"
#include "game/data/UserCatsContainer.h"
#include "game/data/UserModels.h"
#include "game/shelter/ShelterState.h"

class Shelter_SceneController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(Shelter_SceneController)
 public:
  using States = ShelterScreenState;

  // Screen roots; a missing root's state cannot be entered.
  engine::Ref<engine::GameObject> catsListCanvas;
  engine::Ref<engine::GameObject> prepareCatCanvas;
  engine::Ref<engine::GameObject> giveAwayCatCanvas;
  engine::Ref<engine::GameObject> familyCanvas;
  engine::Ref<engine::GameObject> catsListTutorialCanvas;

  // The roots that exist, built at each opening.
  std::map<States, engine::Ref<engine::GameObject>> canvases;
  States activeState = States::catsList;
  // The store's own cat map (not a copy).
  UserCatsContainer::CatsDict* catsData = nullptr;

  static inline engine::Ref<Shelter_SceneController> Instance;

  // Subscribes to the shelter's requests (ShelterEventManager), which the
  // controller in force carries out.
  void Awake() override;
  void OnDestroy() override;
  void OnEnable() override;

  void SetSceneState(States state);
  void HideCanvases();
  // The back action of the page, the giveaway and the family: saved cats
  // leave the store, and those three states return to the list.
  static void OnBackButtonClick();
  // Marks the active cat given away and counts it for the shelter's level.
  // A level it completes raises the shelter and credits the new level's
  // prizes at once, so that quitting before the level-up popup loses nothing.
  // The active cat and the stores are the session's.
  static void SetCatSaved(Session& session);
  // The state shown last, from anywhere (catsList when no shelter exists).
  static States ActiveState();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("catsListCanvas", &Shelter_SceneController::catsListCanvas);
    f("prepareCatCanvas", &Shelter_SceneController::prepareCatCanvas);
    f("giveAwayCatCanvas", &Shelter_SceneController::giveAwayCatCanvas);
    f("familyCanvas", &Shelter_SceneController::familyCanvas);
    f("catsListTutorialCanvas", &Shelter_SceneController::catsListTutorialCanvas);
    f.Message("OnBackButtonClick", &Shelter_SceneController::BackMessage);
  }

 private:
  void BackMessage() { OnBackButtonClick(); }
  void OnStateRequested(States state);
  void OnHideStatesRequested();
};

// Animation event of the list's cat transition: back to the list's resting
// state, then the preparation page.
class Shelter_CatTransitionEvents : public engine::Behaviour {
  ENGINE_COMPONENT(Shelter_CatTransitionEvents)
 public:
  void OnTransitionEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnTransitionEnd", &Shelter_CatTransitionEvents::OnTransitionEnd);
  }
};
