#pragma once
#include <vector>

#include "engine/object/component.h"
#include "game/common/Events.h"

// Sends configured analytics events: eventsForLoad when it starts, and
// eventsForClick each time its button (the Button on its own object) is
// pressed. Its listener is added after the button's own handlers each time
// the object is shown, and removed when it is hidden.
class EventsTriggers : public engine::Behaviour {
  ENGINE_COMPONENT(EventsTriggers)
 public:
  std::vector<Events> eventsForLoad;
  std::vector<Events> eventsForClick;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void triggerButtonClick();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("eventsForLoad", &EventsTriggers::eventsForLoad);
    f("eventsForClick", &EventsTriggers::eventsForClick);
  }

 private:
  int listener_ = 0;
};
