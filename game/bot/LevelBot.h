#pragma once
// The game's bot: plays levels from the player's active level through the
// real screens and the pointer path, as a player would, from wherever the
// game opens. Each screen it knows has a driver (game/app/bot): the bot asks
// them in turn which one has its screen in front, lets it act, and looks
// again. A round is played by dragging every cat to its place in the level's
// known solution (DataDefaults/level_solutions); each result prints one line
// (level, stars, time left, result state). After the last level it presses on
// once more and asks the front end to quit: exit code 0 when every level was
// finished, else 1, with a line saying on which screen it stopped.
#include "engine/object/component.h"
#include "game/bot/BotContext.h"

class LevelBot : public engine::Behaviour {
  ENGINE_COMPONENT(LevelBot)
 public:
  BotSettings settings;

  void Start() override;

  template <class Self>
  static void Describe(engine::Fields<Self>& f) {
    f("settings", &LevelBot::settings);
  }

 private:
  engine::Routine Play();
};
