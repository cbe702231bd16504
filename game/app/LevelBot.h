#pragma once
// The game's bot: plays levels from the player's active level through the
// pointer path, as a player would. On each round it drags every cat to its
// place in the level's known solution (DataDefaults/level_solutions), waits
// for the result screen, prints one line (level, stars, time left, result
// state) and presses the result's play button. It accepts the privacy policy
// when it is asked. After the last level (or a level it cannot finish) it asks
// the front end to quit: exit code 0 when every level was finished, else 1.
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/object/component.h"

class LevelBot : public engine::Behaviour {
  ENGINE_COMPONENT(LevelBot)
 public:
  int levelsToPlay = 1;
  float dragSeconds = 0.25f;  // how long each drag takes: slower drags cost stars
  float levelTimeout = 90;    // game seconds before a level counts as not finished

  void Start() override;

  // Level → the cats' solved positions (level coordinates), from the shipped solutions.
  static std::map<int, std::vector<engine::Vec2>> LoadSolutions();

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("levelsToPlay", &LevelBot::levelsToPlay);
    f("dragSeconds", &LevelBot::dragSeconds);
  }

 private:
  engine::Routine Play();
  std::map<int, std::vector<engine::Vec2>> solutions_;
};
