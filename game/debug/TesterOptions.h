#pragma once
// What testers start the game with (apps/knotty-paws: --debug-panels,
// --start-level N).
#include "engine/object/component.h"
#include "engine/object/scene.h"

// Shows the buttons of the debug and log panels, which a player never sees.
void ShowTesterButtons(engine::Scene& scene);

// Opens level `level` at once for the fresh or given player: as soon as the
// player's data is loaded it jumps there with the debug panel's level jump
// (every level up to it recorded with three stars) and makes it the active
// level, in its own city. The start-up then goes on as usual: the policy
// first if it was never accepted, and where the loading screen would open the
// lobby, the round of that level opens instead.
class StartLevelOption : public engine::Behaviour {
  ENGINE_COMPONENT(StartLevelOption)
 public:
  int level = 1;

  void Start() override;
  // Still arranging the start: the screens it leaves are not for playing yet.
  bool arranging() const { return !done_; }
  // The records of a player who has come as far as level n (at most the last
  // level there is): every level before it won with three stars, n the highest
  // reached and the active one, not yet played, so it opens as a first run.
  // Returns the level chosen.
  static int ReachLevel(int n);

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("level", &StartLevelOption::level);
  }

 private:
  engine::Routine Run();
  bool done_ = false;
};
