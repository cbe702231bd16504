#pragma once
// One launch of the whole game headless, as the desktop program starts it:
// the shipped main scene over a data folder of the test's own, test doubles
// for the other services. A test launches again on the same folder to see
// what a relaunch finds.
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/desktop_analytics.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/app/TesterOptions.h"

namespace test {

// A data folder of this test process, empty.
inline std::filesystem::path FreshDataDir(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

inline engine::Runtime::Options OptionsFor(const std::filesystem::path& dataDir) {
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dataDir.string());
  return opt;
}

struct Launch {
  engine::HeadlessRunner r;

  explicit Launch(const std::filesystem::path& dataDir) : r(OptionsFor(dataDir)) {
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
  }

  engine::GameObject* Layer(const char* name) { return r.scene().root().Find(std::string("Layers/") + name); }

  // Lets the bot play `levels` levels (a tester's --start-level first, when given).
  LevelBot& StartBot(int levels, float dragSeconds = 0.2f, int startLevel = 0) {
    if (startLevel > 0) r.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = startLevel;
    auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = levels;
    bot->settings.dragSeconds = dragSeconds;
    return *bot;
  }
  // Runs until the bot asks to quit, then quits as the program does (the
  // player's files are written): the bot's exit code, or -1 on a timeout.
  int FinishBot(double timeout) {
    if (!r.RunUntil([&] { return r.runtime().quitRequested().has_value(); }, timeout)) return -1;
    r.runtime().NotifyQuit();
    return *r.runtime().quitRequested();
  }
};

}  // namespace test
