#pragma once
// Relays: small behaviours on the animated objects of the result screens
// (the cat, the shelter, the reload and map buttons, the tutorial's flying
// booster) that take those objects' animation events and pass them to the
// screen of the active result state. An event that comes while another state
// is active does nothing.
#include "engine/object/component.h"

class VictoryScreen_CatEvents : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_CatEvents)
 public:
  // The cat's flight into the shelter ended (3stars, 3starsNoSpace).
  void OnFlightEnd();
  // The cat's bounce off the full shelter ended (3starsNoSpace).
  void OnCatCapacityAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnFlightEnd", &VictoryScreen_CatEvents::OnFlightEnd);
    f.Message("OnCatCapacityAnimEnd", &VictoryScreen_CatEvents::OnCatCapacityAnimEnd);
  }
};

class VictoryScreen_ShelterEvents : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_ShelterEvents)
 public:
  // The shelter's bounce as the cat arrives ended (3stars, 3starsNoSpace).
  void OnScaleAnimEnd();
  // The shelter turned into its button (3stars, 3starsNoSpace, 3starsNoCatInHaven).
  void OnButtonFirstAnimEnd();
  // The full shelter's capacity flash ended (3starsNoSpace).
  void OnShelterCapacityAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnScaleAnimEnd", &VictoryScreen_ShelterEvents::OnScaleAnimEnd);
    f.Message("OnButtonFirstAnimEnd", &VictoryScreen_ShelterEvents::OnButtonFirstAnimEnd);
    f.Message("OnShelterCapacityAnimEnd", &VictoryScreen_ShelterEvents::OnShelterCapacityAnimEnd);
  }
};

// On the reload button and on the map button, which share its appearance; on
// an object tagged "MapButton" the event is ignored.
class VictoryScreen_ReloadButtonEvents : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_ReloadButtonEvents)
 public:
  static inline const char* const MAP_BUTTON_TAG = "MapButton";
  // 3stars, 3starsNoCatInHaven.
  void OnReloadButtonShowAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnReloadButtonShowAnimEnd", &VictoryScreen_ReloadButtonEvents::OnReloadButtonShowAnimEnd);
  }
};

// On the tutorial screen's flying time booster (3starsTutorial).
class VictoryScreen_FlyingBoosterEvents : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_FlyingBoosterEvents)
 public:
  void OnBoosterFlightAnimStart();
  void OnBoosterFlightAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnBoosterFlightAnimStart", &VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimStart);
    f.Message("OnBoosterFlightAnimEnd", &VictoryScreen_FlyingBoosterEvents::OnBoosterFlightAnimEnd);
  }
};
