/*
 * Turns animation events of the cat, shelter, button and booster objects into calls on the result
 * screen. Each handler reads the outcome of the layer its own object lies in, and that picks the
 * screen class; the live object then comes from that class's static Instance, which the screen
 * takes when it is enabled. The screen's handler usually starts the next animation, whose end
 * event comes back through a relay.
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
  // Screen is deduced from the class that declares the handler, so a screen must declare or
  // override its handler itself: a pointer to an inherited one would look for Instance in the base
  // class.
  if (Screen* screen = Screen::Instance.get()) (screen->*handler)();
}

// The screen the result layer around the relay shows.
ResultScreen Shown(const engine::Behaviour& relay) { return Controller::OutcomeOf(relay.gameObject()).screen; }

}  // namespace

void VictoryScreen_CatEvents::OnFlightEnd() {
  switch (Shown(*this)) {
    case ResultScreen::ThreeStars: On(&VictoryScreen_3stars::OnCatsFlightEnd); break;
    case ResultScreen::ThreeStarsNoSpace: On(&VictoryScreen_3starsNoSpace::OnCatsFlightEnd); break;
    default: break;
  }
}

void VictoryScreen_CatEvents::OnCatCapacityAnimEnd() {
  if (Shown(*this) == ResultScreen::ThreeStarsNoSpace) On(&VictoryScreen_3starsNoSpace::OnCatCapacityAnimEnd);
}

void VictoryScreen_ShelterEvents::OnScaleAnimEnd() {
  switch (Shown(*this)) {
    case ResultScreen::ThreeStarsNoSpace: On(&VictoryScreen_3starsNoSpace::OnShelterScaleAnimEnd); break;
    case ResultScreen::ThreeStars: On(&VictoryScreen_3stars::OnShelterScaleAnimEnd); break;
    default: break;
  }
}

void VictoryScreen_ShelterEvents::OnButtonFirstAnimEnd() {
  switch (Shown(*this)) {
    case ResultScreen::ThreeStars: On(&VictoryScreen_3stars::OnShelterButtonFirstAnimEnd); break;
    case ResultScreen::ThreeStarsNoSpace: On(&VictoryScreen_3starsNoSpace::OnShelterButtonFirstAnimEnd); break;
    case ResultScreen::ThreeStarsNoCatInHaven:
      On(&VictoryScreen_3starsNoCatInHaven::OnShelterButtonFirstAnimEnd);
      break;
    default: break;
  }
}

void VictoryScreen_ShelterEvents::OnShelterCapacityAnimEnd() {
  if (Shown(*this) == ResultScreen::ThreeStarsNoSpace) On(&VictoryScreen_3starsNoSpace::OnShelterCapacityAnimEnd);
}

void VictoryScreen_ReloadButtonEvents::OnReloadButtonShowAnimEnd() {
  // In 3stars the reload button's event shows the map button, which plays the same appearance;
  // without this check its event would run the screen's handler a second time.
  if (gameObject().CompareTag(MAP_BUTTON_TAG)) return;
  switch (Shown(*this)) {
    case ResultScreen::ThreeStars: On(&VictoryScreen_3stars::OnReloadButtonShowAnimEnd); break;
    case ResultScreen::ThreeStarsNoCatInHaven: On(&VictoryScreen_3starsNoCatInHaven::OnReloadButtonShowAnimEnd); break;
    default: break;
  }
}

void VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimStart() {
  if (Shown(*this) == ResultScreen::ThreeStarsTutorial) On(&VictoryScreen_3starsTutorial::OnBoosterFlightAnimStart);
}

void VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimEnd() {
  if (Shown(*this) == ResultScreen::ThreeStarsTutorial) On(&VictoryScreen_3starsTutorial::OnBoosterFlightAnimEnd);
}
