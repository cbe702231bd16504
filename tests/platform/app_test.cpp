/*
 * Tests the SDL front end from its command line to a complete run without a window. The parsing
 * tests go through Parse, whose empty result means the program carries on and whose value is the
 * exit code to stop with. The last test hands options straight to the app, fills the scene from
 * the setup callback, and judges the run by its exit code, the quit notice and the pixels of the
 * PNG it leaves behind.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "platform/sdl/app.h"

namespace {

namespace fs = std::filesystem;

// Puts a program name in front, since the parser expects argv as main gets it. The list is taken
// by value, so the insertion leaves the caller's arguments alone.
std::optional<int> Parse(std::vector<const char*> args, sdl::AppOptions& o) {
  args.insert(args.begin(), "knotty-paws");
  return sdl::ParseCommandLine(static_cast<int>(args.size()), args.data(), o);
}

TEST(CommandLine, ReadsEveryOption) {
  sdl::AppOptions o;
  ASSERT_FALSE(Parse({"--data-dir", "/tmp/kp", "--size", "540x960", "--headless", "--run-seconds", "2.5",
                      "--screenshot", "a.png", "--at", "1", "--fps", "30", "--seed", "7", "--show-fps"},
                     o));
  EXPECT_EQ(o.dataDir, "/tmp/kp");
  EXPECT_EQ(o.width, 540);
  EXPECT_EQ(o.height, 960);
  EXPECT_TRUE(o.headless);
  ASSERT_TRUE(o.runSeconds);
  EXPECT_DOUBLE_EQ(*o.runSeconds, 2.5);
  EXPECT_EQ(o.screenshot, "a.png");
  EXPECT_DOUBLE_EQ(o.screenshotAt, 1);
  EXPECT_EQ(o.fps, 30);
  ASSERT_TRUE(o.seed);
  EXPECT_EQ(*o.seed, 7u);
  EXPECT_TRUE(o.showFps);

  // The game's own options: one with a value, one flag.
  std::string level;
  bool panels = false;
  sdl::AppOptions game;
  // A game option fills either a string or a bool, and the other pointer stays null: the string
  // makes it take a value, the bool makes it a flag. The empty last field sets no check on the
  // value. Both targets must outlive the parse, which writes through the pointers.
  game.gameOptions = {{"--start-level", "level", &level, nullptr, {}}, {"--debug-panels", "panels", nullptr, &panels, {}}};
  ASSERT_FALSE(Parse({"--start-level", "148", "--debug-panels"}, game));
  EXPECT_EQ(level, "148");
  EXPECT_TRUE(panels);
  EXPECT_TRUE(Parse({"--debug-panels", "1"}, game)) << "a flag takes no value";

  sdl::AppOptions defaults;
  ASSERT_FALSE(Parse({}, defaults));
  EXPECT_FALSE(defaults.runSeconds);
  EXPECT_FALSE(defaults.seed);
  EXPECT_FALSE(defaults.offscreen());
}

TEST(CommandLine, RefusesMalformedValuesAndStopsForHelpAndVersion) {
  // A size needs two positive numbers around the x, so 0x1280 fails for its zero width and 720x
  // for its lack of a height.
  const std::vector<std::vector<const char*>> bad = {
      {"--size", "720"}, {"--size", "0x1280"}, {"--size", "ax b"}, {"--size", "720x"},
      {"--at", "1"},  // without --screenshot
      {"--run-seconds", "-1"}, {"--fps", "0"}, {"--frobnicate"},
  };
  for (const auto& args : bad) {
    sdl::AppOptions o;
    const auto code = Parse(args, o);
    // Checked first because the next line reads the value; an empty result would mean that the bad
    // arguments were accepted.
    ASSERT_TRUE(code) << args[0];
    EXPECT_NE(*code, 0) << args[0];
  }
  for (const char* stop : {"--help", "--version"}) {
    sdl::AppOptions o;
    // Code 0 is distinct from an empty result: the program stops, but successfully.
    EXPECT_EQ(Parse({stop}, o), std::optional<int>(0)) << stop;
  }
}

// A bad value is refused with a message that names the option and says what
// it takes, for the front end's options and the game's own alike.
TEST(CommandLine, ABadValueNamesTheOptionAndWhatItTakes) {
  std::string levels, speed;
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // The value 3x shows that the whole text must be a number, not just its start. The last two rows
  // are front end options, which need no entry in gameOptions.
  const Case cases[] = {
      {{"--bot-levels", "abc"}, "--bot-levels: needs a whole number from 1 to 100000, not \"abc\""},
      {{"--bot-levels", "0"}, "--bot-levels: needs a whole number from 1 to 100000, not \"0\""},
      {{"--bot-levels", "3x"}, "--bot-levels: needs a whole number from 1 to 100000, not \"3x\""},
      {{"--bot-speed", "fast"}, "--bot-speed: needs a number above 0 and at most 60, not \"fast\""},
      {{"--bot-speed", "0"}, "--bot-speed: needs a number above 0 and at most 60, not \"0\""},
      {{"--run-seconds", "abc"}, "--run-seconds: needs a number from 0 to 1000000000, not \"abc\""},
      {{"--seed", "x"}, "--seed: needs a whole number from 0 to 4294967295, not \"x\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    sdl::AppOptions o;
    // Whole numbers include both bounds. The true given to Number leaves out the lower one, hence
    // "above 0" in the message.
    o.gameOptions = {{"--bot-levels", "levels", &levels, nullptr, sdl::WholeNumber(1, 100000)},
                     {"--bot-speed", "speed", &speed, nullptr, sdl::Number(0, 60, true)}};
    testing::internal::CaptureStderr();
    const auto code = Parse(c.args, o);
    // The capture is ended before the asserts, since a failing ASSERT returns at once and would
    // leave stderr captured.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(code);
    EXPECT_NE(*code, 0);
    EXPECT_NE(said.find(c.message), std::string::npos) << said;
  }
  // The edges of what they take.
  sdl::AppOptions o;
  o.gameOptions = {{"--bot-levels", "levels", &levels, nullptr, sdl::WholeNumber(1, 100000)},
                   {"--bot-speed", "speed", &speed, nullptr, sdl::Number(0, 60, true)}};
  // 1, 100000 and 60 are accepted as bounds, and 0.01 lies just above the excluded 0; 100001 and
  // 60.5 fall outside.
  EXPECT_FALSE(Parse({"--bot-levels", "1", "--bot-speed", "60"}, o));
  EXPECT_FALSE(Parse({"--bot-levels", "100000", "--bot-speed", "0.01"}, o));
  EXPECT_TRUE(Parse({"--bot-levels", "100001"}, o));
  EXPECT_TRUE(Parse({"--bot-speed", "60.5"}, o));
}

// Kept outside the probe because the test reads them after Run has returned, when it can no longer
// count on the scene's objects.
int g_quits = 0;
double g_quitTime = -1;

class QuitProbe : public engine::Behaviour {
  ENGINE_COMPONENT(QuitProbe)
 public:
  void OnApplicationQuit() override {
    ++g_quits;
    g_quitTime = engine::Time::time();
  }
};

TEST(OffscreenRun, TakesTheScreenshotAtItsTimeThenQuitsWithTheNotice) {
  // The count is global, so it starts from zero again if the test is repeated in one process.
  g_quits = 0;
  // The process id keeps test processes running side by side out of each other's folders.
  const fs::path dir = fs::temp_directory_path() / ("kp-app-" + std::to_string(::getpid()));
  sdl::AppOptions o;
  o.dataDir = (dir / "data").string();
  o.screenshot = (dir / "shot.png").string();
  o.screenshotAt = 0.5;
  o.width = 400;
  o.height = 400;  // a square surface: the game is the centred 9:16 column
  o.seed = 1;
  engine::Vec2 screen;
  const int code = sdl::App().Run(o, [&](engine::Runtime& rt) {
    screen = rt.screenSize();
    engine::GameObject& full = rt.scene().CreateObject("Full");
    // Anchors at opposite corners with no size added stretch the red image over the whole game
    // area, whatever its size.
    full.transform().anchorMin = {0, 0};
    full.transform().anchorMax = {1, 1};
    full.transform().sizeDelta = {0, 0};
    full.AddComponent<engine::Image>()->color = {1, 0, 0, 1};
    full.AddComponent<QuitProbe>();
  });
  EXPECT_EQ(code, 0);
  // The width is 400 * 9 / 16 = 225, so the column runs from about x = 87 to 312 of the 400
  // pixels.
  EXPECT_EQ(screen, (engine::Vec2{225, 400}));
  // The test never made this folder, so the run has to create it.
  EXPECT_TRUE(fs::is_directory(o.dataDir));
  EXPECT_EQ(g_quits, 1);
  // Time moves in frames, so the quit may land up to one frame of 1/60 s away from 0.5; the tiny
  // extra absorbs rounding.
  EXPECT_NEAR(g_quitTime, 0.5, 1.0 / 60 + 1e-6);

  SDL_Surface* png = IMG_Load(o.screenshot.c_str());
  ASSERT_NE(png, nullptr);
  EXPECT_EQ(png->w, 400);
  // In this format red is the first of each pixel's four bytes, whatever layout the PNG was loaded
  // in. Rows are stepped by pitch, as they may be padded.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_RGBA32, 0);
  auto red = [&](int x, int y) { return static_cast<const Uint8*>(rgba->pixels)[y * rgba->pitch + x * 4]; };
  EXPECT_EQ(red(200, 200), 255);  // the game column
  EXPECT_EQ(red(20, 200), 0);     // the bar beside it
  SDL_FreeSurface(rgba);
  SDL_FreeSurface(png);
  std::error_code ec;
  // With an error code a failed removal does not throw, so the cleanup cannot fail the test.
  fs::remove_all(dir, ec);
}

}  // namespace
