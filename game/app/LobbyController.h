#pragma once
// The lobby (layer Layer::Lobby), the home screen of players past the
// first levels: the star total, the shelter's occupancy with a button into the
// shelter, and the list of city cards from which a city's map is opened. The
// list is a pager (PageSwiper on its content): each card with its 30-unit gap
// is one screen wide, so page n shows city n.
//
// Every showing rebuilds the texts and the whole city list; nothing is kept
// between showings.
#include "engine/core/math.h"
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/data/Session.h"

class LobbyController : public engine::Behaviour, public SessionUser {
  ENGINE_COMPONENT(LobbyController)
 public:
  // The gap between two cards of the list, in UI units.
  static constexpr float CARDS_GAP = 30;

  engine::Ref<engine::Text> starsCounter;
  engine::Ref<engine::Text> curCatCounter;
  engine::Ref<engine::Text> maxCatCounter;
  engine::Ref<engine::Button> shelterButton;
  engine::Ref<engine::GameObject> citiesScrollContentArea;
  engine::Ref<engine::GameObject> cityCardTemplate;
  engine::Ref<engine::GameObject> comingSoonCardTemplate;
  engine::Ref<engine::Button> debugButton;
  engine::Ref<engine::GameObject> debugScreen;

  void OnEnable() override;

  void InitializeStarsHandler();
  void InitializeShelterHandler();
  void InitializeCitiesHandler();
  void CleanCityList(engine::GameObject& content);
  void ScreenManagerToShelter();
  // Bound by the scene to the city list's movement: the swipe's sound.
  void OnCityScrollChanged(engine::Vec2 dir);
  // Shows the debug panel; the lobby binds it to no button itself.
  void ShowDebugScreen();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("starsCounter", &LobbyController::starsCounter);
    f("curCatCounter", &LobbyController::curCatCounter);
    f("maxCatCounter", &LobbyController::maxCatCounter);
    f("shelterButton", &LobbyController::shelterButton);
    f("citiesScrollContentArea", &LobbyController::citiesScrollContentArea);
    f("cityCardTemplate", &LobbyController::cityCardTemplate);
    f("comingSoonCardTemplate", &LobbyController::comingSoonCardTemplate);
    f("debugButton", &LobbyController::debugButton);
    f("debugScreen", &LobbyController::debugScreen);
    f.Message("ShowDebugScreen", &LobbyController::ShowDebugScreen);
  }
};
