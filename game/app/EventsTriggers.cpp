/*
 * Sends one list of events at start and another on each press of the object's button, adding 1 to
 * each event's count.
 */
#include "game/app/EventsTriggers.h"

#include "engine/object/game_object.h"
#include "engine/ui/button.h"
#include "game/common/StatisticIncrement.h"

namespace {
void SendAll(const std::vector<Events>& events) {
  for (const Events& e : events) StatisticIncrement::Instance().Increment(e, 1);
}
}  // namespace

void EventsTriggers::Start() { SendAll(eventsForLoad); }

void EventsTriggers::OnEnable() {
  if (auto* button = GetComponent<engine::Button>())
    listener_ = button->onClick.AddListener([this] { triggerButtonClick(); });
}

void EventsTriggers::OnDisable() {
  if (auto* button = GetComponent<engine::Button>(); button && listener_) button->onClick.RemoveListener(listener_);
  // Zero means no listener, so hiding an object that has no button, or hiding it twice, removes
  // nothing.
  listener_ = 0;
}

void EventsTriggers::triggerButtonClick() { SendAll(eventsForClick); }
