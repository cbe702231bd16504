/*
 * Routes animation events to the result screen that is on show. Each handler compares the static
 * activeScenario with the states that use its event, and On then calls the matching method on that
 * screen type's Instance. The state is read when the event fires; the relays keep none of their
 * own.
 */
#include "game/results/VictoryScreen_Relays.h"

#include "engine/object/game_object.h"
#include "game/results/VictoryScreen_SceneController.h"
#include "game/results/VictoryScreens.h"

namespace {

using Controller = VictoryScreen_SceneController;

// Calls `handler` on the live screen of type Screen, if there is one.
template <class Screen>
void On(void (Screen::*handler)()) {
  // Screen is deduced from the member pointer. Naming a method that a screen merely inherits would
  // deduce the base class, and the base's Instance would be used instead. With no live instance
  // the event is dropped.
  if (Screen* screen = Screen::Instance.get()) (screen->*handler)();
}

}  // namespace

void VictoryScreen_CatEvents::OnFlightEnd() {
  // The state decides, not which instances exist: in State3stars only VictoryScreen_3stars is
  // called, even if the other screen's Instance is set.
  switch (Controller::activeScenario) {
    case Controller::State3stars: On(&VictoryScreen_3stars::OnCatsFlightEnd); break;
    case Controller::State3starsNoSpace: On(&VictoryScreen_3starsNoSpace::OnCatsFlightEnd); break;
    default: break;
  }
}

void VictoryScreen_CatEvents::OnCatCapacityAnimEnd() {
  if (Controller::activeScenario == Controller::State3starsNoSpace)
    On(&VictoryScreen_3starsNoSpace::OnCatCapacityAnimEnd);
}

void VictoryScreen_ShelterEvents::OnScaleAnimEnd() {
  switch (Controller::activeScenario) {
    case Controller::State3starsNoSpace: On(&VictoryScreen_3starsNoSpace::OnShelterScaleAnimEnd); break;
    case Controller::State3stars: On(&VictoryScreen_3stars::OnShelterScaleAnimEnd); break;
    default: break;
  }
}

void VictoryScreen_ShelterEvents::OnButtonFirstAnimEnd() {
  switch (Controller::activeScenario) {
    case Controller::State3stars: On(&VictoryScreen_3stars::OnShelterButtonFirstAnimEnd); break;
    case Controller::State3starsNoSpace: On(&VictoryScreen_3starsNoSpace::OnShelterButtonFirstAnimEnd); break;
    case Controller::State3starsNoCatInHaven: On(&VictoryScreen_3starsNoCatInHaven::OnShelterButtonFirstAnimEnd); break;
    default: break;
  }
}

void VictoryScreen_ShelterEvents::OnShelterCapacityAnimEnd() {
  if (Controller::activeScenario == Controller::State3starsNoSpace)
    On(&VictoryScreen_3starsNoSpace::OnShelterCapacityAnimEnd);
}

void VictoryScreen_ReloadButtonEvents::OnReloadButtonShowAnimEnd() {
  // The map button sends the same event, so without this check the end of its show animation would
  // be reported as the reload button's.
  if (gameObject().CompareTag(MAP_BUTTON_TAG)) return;
  switch (Controller::activeScenario) {
    case Controller::State3stars: On(&VictoryScreen_3stars::OnReloadButtonShowAnimEnd); break;
    case Controller::State3starsNoCatInHaven: On(&VictoryScreen_3starsNoCatInHaven::OnReloadButtonShowAnimEnd); break;
    default: break;
  }
}

void VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimStart() {
  if (Controller::activeScenario == Controller::State3starsTutorial)
    On(&VictoryScreen_3starsTutorial::OnBoosterFlightAnimStart);
}

void VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimEnd() {
  if (Controller::activeScenario == Controller::State3starsTutorial)
    On(&VictoryScreen_3starsTutorial::OnBoosterFlightAnimEnd);
}
