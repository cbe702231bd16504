#pragma once
// A tap on something still locked (a level's marker above the highest
// reached, the next city's lock, a locked city card) answers with a short
// shake of it and the "not yet" sound, so the player sees the tap was taken
// and that the thing is closed. The animator plays its state "Locked_Shake",
// which returns to the default state when it ends.
#include "engine/anim/animator.h"

inline constexpr const char* LOCKED_SHAKE_STATE = "Locked_Shake";

void ShakeLocked(engine::Animator* animator);
