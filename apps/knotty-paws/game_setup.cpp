/*
 * Turns the start options from text into settings and applies them to a loaded game. Options
 * describes each switch with a pointer to the member it fills; LaunchGame then reads those texts
 * and hands the result to the caller's run function, from which both programs call SetUpGame once
 * the runtime exists. Unreadable values and load errors end as a line on stderr and an exit code
 * rather than leaving as exceptions.
 */
#include "game_setup.h"

#include <cstdio>
#include <exception>

#include "engine/i18n/localize.h"  // PlatformLanguage
#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/settings.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelBot.h"
#include "game/debug/TesterOptions.h"
#include "game/i18n/GameLanguage.h"

// The options point into this object, so it must stay alive and in place until the arguments are
// parsed. A check returns an empty string for a good value, else the complaint.
std::vector<sdl::GameOption> LaunchOptionTexts::Options() {
  return {{"--bot-levels", "Let the bot play N levels from the active level, print a line each, then quit", &botLevels,
           nullptr, sdl::WholeNumber(1, 100000)},
          {"--bot-speed", "Seconds each of the bot's drags takes (default 0.25)", &botSpeed, nullptr,
           sdl::Number(0, 60, /*aboveMin=*/true)},
          {"--start-level", "Give the player every level before N with three stars and open N", &startLevel, nullptr,
           sdl::WholeNumber(1, 100000)},
          {"--lang", "Show the game in this language (ru or en) unless the player chose one in the game", &language,
           nullptr,
           [](const std::string& text) {
             return text == "ru" || text == "en" ? std::string() : "takes ru or en, not \"" + text + "\"";
           }},
          {"--debug-panels", "Show the buttons of the debug and log panels (F1 and F2 open them anyway)", nullptr,
           &debugPanels, {}}};
}

std::optional<LaunchOptions> ReadLaunchOptions(const LaunchOptionTexts& texts, std::string& error) {
  // Each text has passed its option's check already (the command line, or the page's arguments).
  LaunchOptions o;
  o.debugPanels = texts.debugPanels;
  o.language = texts.language;
  try {
    // An empty text means the option was not given and leaves the default of LaunchOptions. stoi
    // and stof throw on a number that does not fit the type.
    if (!texts.startLevel.empty()) o.startLevel = std::stoi(texts.startLevel);
    if (!texts.botLevels.empty()) o.botLevels = std::stoi(texts.botLevels);
    if (!texts.botSpeed.empty()) o.botSpeed = std::stof(texts.botSpeed);
  } catch (const std::exception& e) {
    error = std::string("an option's value cannot be read: ") + e.what();
    return std::nullopt;
  }
  return o;
}

// The order matters: the types are registered before the scene that uses them is loaded, and the
// language is applied to the scene once it is there.
void SetUpGame(engine::Runtime& runtime, const LaunchOptions& o) {
  // Asked for at launch, else the platform's language (the locale, or the browser's).
  GameLanguage::SetRequested(o.language.empty() ? engine::PlatformLanguage() : o.language);
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runtime.scene(), "scenes/main");
  GameLanguage::ApplyRequested(runtime.scene());
  if (o.debugPanels) ShowTesterButtons(runtime.scene());
  if (o.startLevel > 0) runtime.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = o.startLevel;
  if (o.botLevels > 0) {
    auto* bot = runtime.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = o.botLevels;
    bot->settings.dragSeconds = o.botSpeed;
  }
}

int LaunchGame(const LaunchOptionTexts& texts, const std::function<int(const LaunchOptions&)>& run) {
  std::string error;
  const auto launch = ReadLaunchOptions(texts, error);
  if (!launch) {
    std::fprintf(stderr, "knotty-paws: %s\n", error.c_str());
    return 2;
  }
  // Handlers are tried in order, so the general one stays last.
  try {
    return run(*launch);
  } catch (const engine::SceneLoadError& e) {
    std::fprintf(stderr, "knotty-paws: the main scene cannot be loaded: %s\n", e.what());
  } catch (const engine::SettingsError& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "knotty-paws: %s\n", e.what());
  }
  return 1;
}
