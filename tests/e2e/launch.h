#pragma once
// One launch of the whole game headless, as the desktop program starts it:
// the shipped main scene over a data folder of the test's own, test doubles
// for the other services (a real HTTP client when asked). A test launches
// again on the same folder to see what a relaunch finds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/net/http.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/desktop_analytics.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelBot.h"
#include "game/debug/TesterOptions.h"
#include "game/data/JsonMapper.h"
#include "support/files.h"

namespace test {

// A data folder of this test process: empty at first, removed at the end
// (also when an assertion ends the test early).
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
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // The player's file DeviceData/<base>.txt.
  std::filesystem::path File(const std::string& base) const { return dir / "DeviceData" / (base + ".txt"); }
  std::string Read(const std::string& base) const { return kp_test::ReadAll(File(base)); }
  void Write(const std::string& base, const std::string& text) const { kp_test::WriteAll(File(base), text); }
  // What the player's file holds, when it reads as a record.
  template <class M>
  std::optional<M> Record(const std::string& base) const {
    auto read = JsonMapper::Read<M>(Read(base));
    if (!read || !read.value()) return std::nullopt;
    return *read.value();
  }
};

inline engine::Runtime::Options OptionsFor(const DataFolder& folder, bool http) {
  engine::Runtime::Options opt;
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(folder.dir.string());
  if (http) opt.services.http = engine::MakeCurlHttpClient();
  return opt;
}

struct Launch {
  engine::HeadlessRunner r;

  explicit Launch(const DataFolder& folder, bool http = false) : r(OptionsFor(folder, http)) {
    RegisterGameTypes();
    engine::SceneLoader::LoadScene(r.scene(), "scenes/main");
  }

  // Runs the first frame alone (start-up reads the data files in it).
  void Start() { r.Step(); }

  engine::GameObject* Layer(const char* name) { return r.scene().root().Find(std::string("Layers/") + name); }
  // Whether the layer is up and the splash gone.
  bool Up(const char* layer) { return Layer(layer)->activeSelf() && !r.scene().root().Find("Splash")->activeSelf(); }
  // Runs until the layer is up, then `settle` seconds more (laid out); false
  // when it did not come up.
  bool WaitFor(const char* layer, double settle = 0.2) {
    const bool up = r.RunUntil([&] { return Up(layer); }, 15);
    if (settle > 0) r.Advance(settle);
    return up;
  }
  // A tap on the middle of the object, as the player's finger, and a frame.
  void Tap(const engine::GameObject& o) {
    const auto c = o.transform().WorldCorners();
    r.Tap((c[0] + c[2]) * 0.5f);
    r.Step();
  }
  void Tap(const engine::GameObject* o) {
    ASSERT_NE(o, nullptr);
    Tap(*o);
  }

  // Lets the bot play `levels` levels (a tester's --start-level first, when given).
  LevelBot& StartBot(int levels, float dragSeconds = 0.2f, int startLevel = 0) {
    if (startLevel > 0) r.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = startLevel;
    auto* bot = r.scene().CreateObject("Bot").AddComponent<LevelBot>();
    bot->settings.levelsToPlay = levels;
    bot->settings.dragSeconds = dragSeconds;
    return *bot;
  }
  // Runs until the bot asks to quit, and no further: the bot's exit code, or
  // -1 on a timeout.
  int RunBot(double timeout) { return BotAsksToQuit(timeout) ? *r.runtime().quitRequested() : -1; }
  // As RunBot, then quits as the program does (the player's files are written).
  int FinishBot(double timeout) {
    if (!BotAsksToQuit(timeout)) return -1;
    r.runtime().NotifyQuit();
    return *r.runtime().quitRequested();
  }

 private:
  bool BotAsksToQuit(double timeout) {
    return r.RunUntil([&] { return r.runtime().quitRequested().has_value(); }, timeout);
  }
};

}  // namespace test
