/*
 * Builds the bot's drivers as a list whose order is precedence: LevelBot takes the first one that
 * recognises the screen, so earlier drivers win.
 */
#include "game/bot/BotDriver.h"

std::vector<std::unique_ptr<BotDriver>> MakeBotDrivers() {
  std::vector<std::unique_ptr<BotDriver>> drivers;
  drivers.push_back(MakeComicsDriver());
  drivers.push_back(MakePolicyDriver());
  drivers.push_back(MakeResultDriver());
  drivers.push_back(MakePauseDriver());
  drivers.push_back(MakeTimerTutorialDriver());
  drivers.push_back(MakeRoundDriver());
  drivers.push_back(MakeLobbyDriver());
  drivers.push_back(MakeMapDriver());
  drivers.push_back(MakeShelterDriver());
  return drivers;
}
