/*
 * Swaps the next city's lock for its travel button in two steps driven by the animation.
 */
#include "game/map/LockBroke.h"

#include "engine/core/log.h"

namespace {
// Skips objects that are not set, so the rest of a step still happens.
void SetActive(engine::GameObject* o, bool active) {
  if (o) o->SetActive(active);
}
}  // namespace

void LockBroke::BrokeStep() {
  engine::Log::Info("Lock start broking");
  SetActive(NextCityInfo.get(), false);
  SetActive(CityOpen.get(), false);
}

void LockBroke::BrokeEnd() {
  engine::Log::Info("Lock is broken");
  SetActive(CityLock.get(), false);
  SetActive(NextPlayBtn.get(), true);
}
