#pragma once
// One launch of the shipped game, headless, on a data folder of the test's
// choosing, with the bot playing a number of levels through the pointer path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/net/http.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "game/app/GameTypes.h"
#include "game/app/LevelBot.h"
#include "game/data/JsonMapper.h"
#include "game/data/UserModels.h"

namespace e2e {

inline std::string Read(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void Write(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// A fresh temporary data folder, removed at the end.
struct DataFolder {
  std::filesystem::path dir;
  explicit DataFolder(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / ("kp-e2e-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir);
  }
  ~DataFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::filesystem::path File(const std::string& base) const { return dir / "DeviceData" / (base + ".txt"); }
  std::optional<UserCoreProgressModel> Progress() const {
    auto core = JsonMapper::Read<UserCoreProgressModel>(Read(File("core_data")));
    if (!core || !core.value()) return std::nullopt;
    return *core.value();
  }
};

// The shipped scene on that folder; `http` gives it a real HTTP client.
struct Launch {
  std::unique_ptr<engine::HeadlessRunner> runner;
  LevelBot* bot = nullptr;

  Launch(const DataFolder& folder, int levels, bool http = false) {
    engine::Runtime::Options opt;
    opt.services = engine::Services::TestDoubles();
    opt.services.app = std::make_shared<engine::DesktopApplication>(folder.dir.string());
    if (http) opt.services.http = engine::MakeCurlHttpClient();
    runner = std::make_unique<engine::HeadlessRunner>(opt);
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(runner->scene(), "scenes/main");
    bot = runner->scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = levels;
    bot->settings.dragSeconds = 0.2f;
  }
  // Runs the first frame alone (start-up reads the data files in it).
  void Start() { runner->Step(); }
  // Runs frames, with short real pauses for the network, until `done` holds
  // (at most ten seconds of real time).
  bool RunWhileOnline(const std::function<bool()>& done) {
    const auto cap = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > cap) return false;
      runner->Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Runs until the bot has played its levels; true when it finished them all.
  bool PlayToTheEnd(double seconds = 240) {
    auto& rt = runner->runtime();
    return runner->RunUntil([&] { return rt.quitRequested().has_value(); }, seconds) && *rt.quitRequested() == 0;
  }
  void Quit() { runner->runtime().NotifyQuit(); }
};

}  // namespace e2e
