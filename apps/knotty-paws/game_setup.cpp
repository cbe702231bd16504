#include "game_setup.h"

#include <exception>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "game/app/DebugController.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/TesterOptions.h"

std::vector<sdl::GameOption> LaunchOptionTexts::Options() {
  return {{"--bot-levels", "Let the bot play N levels from the active level, print a line each, then quit", &botLevels},
          {"--bot-speed", "Seconds each of the bot's drags takes (default 0.25)", &botSpeed},
          {"--start-level", "Jump the player to level N (the debug panel's level jump) and open it", &startLevel},
          {"--debug-panels", "Show the buttons of the debug and log panels (F1 and F2 open them anyway)", nullptr,
           &debugPanels}};
}

std::optional<LaunchOptions> ReadLaunchOptions(const LaunchOptionTexts& texts, std::string& error) {
  LaunchOptions o;
  o.debugPanels = texts.debugPanels;
  if (!texts.startLevel.empty()) {
    auto n = DebugController::ParseInteger(texts.startLevel);
    if (!n || *n < 1) {
      error = "--start-level needs a level number of 1 or more, not \"" + texts.startLevel + "\"";
      return std::nullopt;
    }
    o.startLevel = *n;
  }
  if (!texts.botLevels.empty()) {
    auto n = DebugController::ParseInteger(texts.botLevels);
    if (!n || *n < 0) {
      error = "--bot-levels needs a number of levels, not \"" + texts.botLevels + "\"";
      return std::nullopt;
    }
    o.botLevels = *n;
  }
  if (!texts.botSpeed.empty()) {
    try {
      std::size_t used = 0;
      o.botSpeed = std::stof(texts.botSpeed, &used);
      if (used != texts.botSpeed.size() || !(o.botSpeed >= 0)) throw std::invalid_argument("bot speed");
    } catch (const std::exception&) {
      error = "--bot-speed needs a number of seconds, not \"" + texts.botSpeed + "\"";
      return std::nullopt;
    }
  }
  return o;
}

void SetUpGame(engine::Runtime& runtime, const LaunchOptions& o) {
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runtime.scene(), "scenes/main");
  if (o.debugPanels) ShowTesterButtons(runtime.scene());
  if (o.startLevel > 0) runtime.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = o.startLevel;
  if (o.botLevels > 0) {
    auto* bot = runtime.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = o.botLevels;
    bot->settings.dragSeconds = o.botSpeed;
  }
}
