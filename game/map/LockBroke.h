#pragma once
// On the next city's lock: the two events of its breaking animation
// ("Map_LockBrokeAnimation") call BrokeStep (the hint and the unlock button
// go) and then BrokeEnd (the lock goes, the travel button comes).
#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/object/ref.h"

class LockBroke : public engine::Behaviour {
  ENGINE_COMPONENT(LockBroke)
 public:
  engine::Ref<engine::GameObject> NextCityInfo;
  engine::Ref<engine::GameObject> CityLock;
  engine::Ref<engine::GameObject> NextPlayBtn;
  engine::Ref<engine::GameObject> CityOpen;

  void BrokeStep();
  void BrokeEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("NextCityInfo", &LockBroke::NextCityInfo);
    f("CityLock", &LockBroke::CityLock);
    f("NextPlayBtn", &LockBroke::NextPlayBtn);
    f("CityOpen", &LockBroke::CityOpen);
    f.Message("BrokeStep", &LockBroke::BrokeStep);
    f.Message("BrokeEnd", &LockBroke::BrokeEnd);
  }
};
