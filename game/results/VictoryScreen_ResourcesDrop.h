#pragma once
// One level prize flying from the rewards window into its entry of the
// resources panel. The drop's animator plays its appearance, then, once the
// screen sets "RunFlyTo<Resource>", its flight; the flight's start event moves
// the drop to its panel entry (a position known only at run time) over the
// rest of the flight state, and its end event tells the screen it arrived.
#include <functional>
#include <memory>

#include "engine/object/component.h"
#include "engine/object/game_object.h"
#include "engine/time/routine.h"
#include "game/data/PrizeModel.h"

class VictoryScreen_ResourcesDrop : public engine::Behaviour {
  ENGINE_COMPONENT(VictoryScreen_ResourcesDrop)
 public:
  // The prize the drop carries.
  std::shared_ptr<PrizeModel> reward;
  // The panel entry the drop flies to (set by the screen that made it).
  engine::Ref<engine::GameObject> flightTarget;

  // Where the drop reports its appearance and its arrival (set by the screen
  // that made it).
  std::function<void(VictoryScreen_ResourcesDrop&, const PrizeModel&)> onAppeared;
  std::function<void(const PrizeModel&)> onArrived;

  void SetReward(std::shared_ptr<PrizeModel> prize) { reward = std::move(prize); }

  // Animation events of the drop. The two relays reach the result screen only
  // while a screen with rewards is the active state.
  void OnDropAppearsAnimEnd();
  void StartFlight();
  void OnDropFlightAnimEnd();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f.Message("OnDropAppearsAnimEnd", &VictoryScreen_ResourcesDrop::OnDropAppearsAnimEnd);
    f.Message("StartFlight", &VictoryScreen_ResourcesDrop::StartFlight);
    f.Message("OnDropFlightAnimEnd", &VictoryScreen_ResourcesDrop::OnDropFlightAnimEnd);
  }

 private:
  engine::Routine Fly(float seconds);
};
