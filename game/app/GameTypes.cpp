/*
 * Enters the game's component types in the engine's type registry through one call,
 * RegisterGameTypes. The engine's own types go in first, then the application shell's list from
 * this file, then each game area's through the function that area provides.
 */
#include "game/app/GameTypes.h"

#include "engine/object/type_info.h"
#include "engine/runner.h"
#include "game/app/BackKeyButton.h"
#include "game/app/ComicsController.h"
#include "game/app/EventsTriggers.h"
#include "game/app/GameSession.h"
#include "game/app/LoadingController.h"
#include "game/app/LobbyController.h"
#include "game/app/PolicyScript.h"
#include "game/app/ScreenManager.h"
#include "game/app/SplashScreenController.h"
#include "game/audio/AudioManager.h"
#include "game/backend/register.h"
#include "game/bot/LevelBot.h"
#include "game/common/UIFader.h"
#include "game/core/register.h"
#include "game/debug/DebugController.h"
#include "game/debug/LogPanel.h"
#include "game/debug/TesterOptions.h"
#include "game/map/register.h"
#include "game/results/register.h"
#include "game/shelter/register.h"

// The application shell's own types: screen layers, start-up, lobby, pause,
// debug panels, the bot.
static void RegisterAppTypes() {
  // A new shell component needs a line in this list, since scene files find component types by
  // name. Some headers bring in more than one of the types listed.
  engine::TypeRegistry::Add<GameSession>();
  engine::TypeRegistry::Add<ScreenManager>();
  engine::TypeRegistry::Add<UIFader>();
  engine::TypeRegistry::Add<SplashScreenController>();
  engine::TypeRegistry::Add<SplashScreenAnimationEvents>();
  engine::TypeRegistry::Add<LoadingController>();
  engine::TypeRegistry::Add<PolicyScript>();
  engine::TypeRegistry::Add<ComicsController>();
  engine::TypeRegistry::Add<LobbyController>();
  engine::TypeRegistry::Add<EventsTriggers>();
  // Its Describe lists no fields, yet it needs an entry like the others so that a scene can name
  // it.
  engine::TypeRegistry::Add<BackKeyButton>();
  engine::TypeRegistry::Add<DebugController>();
  engine::TypeRegistry::Add<DebugPanelOpener>();
  engine::TypeRegistry::Add<LogPanel>();
  engine::TypeRegistry::Add<StartLevelOption>();
  engine::TypeRegistry::Add<LevelBot>();
  engine::TypeRegistry::Add<AudioManager>();
  engine::TypeRegistry::Add<SoundController>();
}

// Call this before loading a scene that uses any of these types.
void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  RegisterAppTypes();
  RegisterBackendAndStorageTypes();
  RegisterCoreTypes();
  RegisterMapTypes();
  RegisterResultsTypes();
  RegisterShelterTypes();
}
