#include "game/results/VictoryScreen_ResourcesDrop.h"

#include <cmath>
#include <numbers>

#include "engine/anim/animator.h"
#include "engine/runtime.h"
#include "engine/time/tween.h"
#include "game/results/VictoryScreen_SceneController.h"

namespace {

using Controller = VictoryScreen_SceneController;

// The screens whose drops the relays pass on.
bool DropsRelayed(const engine::GameObject& drop) {
  switch (Controller::OutcomeOf(drop).screen) {
    case ResultScreen::ThreeStars:
    case ResultScreen::ThreeStarsNoSpace:
    case ResultScreen::TwoStars:
    case ResultScreen::ThreeStarsNoCatInHaven: return true;
    default: return false;
  }
}

// How far the flight bows to the side, in design units.
constexpr float kFlightBow = 60;

}  // namespace

void VictoryScreen_ResourcesDrop::OnDropAppearsAnimEnd() {
  if (!DropsRelayed(gameObject()) || !reward) return;
  if (onAppeared) onAppeared(*this, *reward);
}

void VictoryScreen_ResourcesDrop::OnDropFlightAnimEnd() {
  if (!DropsRelayed(gameObject()) || !reward) return;
  if (onArrived) onArrived(*reward);
}

void VictoryScreen_ResourcesDrop::StartFlight() {
  auto* animator = GetComponent<engine::Animator>();
  if (!animator) return;
  // The event's own time shows in the state info while it runs: the flight
  // takes the rest of the state.
  const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo();
  const float left = state.length() * (1 - std::fmod(state.normalizedTime(), 1.0f));
  StartCoroutine(Fly(left));
}

engine::Routine VictoryScreen_ResourcesDrop::Fly(float seconds) {
  const engine::Vec2 from = transform().position();
  const float unit = engine::Screen::width() / 720;
  auto fly = engine::Tween(
      seconds,
      [this, from, unit](float p) {
        engine::GameObject* target = flightTarget.get();
        if (!target) return;
        // Towards wherever the entry is now (the panel may still be sliding in).
        engine::Vec2 at = engine::Vec2::Lerp(from, target->transform().position(), p);
        at.x -= std::sin(p * std::numbers::pi_v<float>) * kFlightBow * unit;
        transform().SetPosition(at);
      },
      engine::Ease::InOutQuad);
  co_await fly;
}
