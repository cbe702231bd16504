// Frames of real play drawn as the window draws them: the whole game on the
// shipped assets (headless, virtual time), each frame drawn by SdlRenderer on
// SDL's software renderer into a target of the window's default size
// (864 × 1536, only the changed parts drawn again, turned pictures by our
// own rasteriser), while the bot plays one level (the biggest by default:
// 148, 15 cats and 30 ropes) with slow drags and then sits on the result
// screen while its rays turn. The frames are counted apart by what is up:
// the round while a cat is dragged, and the result screen; for each, the
// median, p99 and worst time of drawing a frame.
//
//   build/default/bench/render_play_bench [LEVEL [RESULT_SECONDS]]
//
// Wall times on a shared machine swing with the load; the instruction count
// of a frame does not:
//
//   valgrind --tool=callgrind --callgrind-out-file=OUT
//       '--toggle-collect=*DrawRoundFrame*' build/default/bench/render_play_bench
//
// then divide the total by the round frames printed (the same with
// DrawResultFrame for the result screen's frames).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/scene/scene_loader.h"
#include "engine/services/desktop_analytics.h"
#include "game/app/GameTypes.h"
#include "game/bot/LevelBot.h"
#include "game/debug/TesterOptions.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace {

constexpr int kW = 864, kH = 1536;

// Kept out of line so that callgrind can count each kind of frame on its own.
[[gnu::noipa]] void DrawRoundFrame(sdl::SdlRenderer& r, engine::Scene& s) { r.Render(s); }
[[gnu::noipa]] void DrawResultFrame(sdl::SdlRenderer& r, engine::Scene& s) { r.Render(s); }
[[gnu::noipa]] void DrawOtherFrame(sdl::SdlRenderer& r, engine::Scene& s) { r.Render(s); }

struct Times {
  std::vector<double> ms;
  long long pixels = 0;
  std::size_t kept = 0;  // frames that copied the kept bottom of the screen
  void Print(const char* what) const {
    if (ms.empty()) {
      std::printf("%-34s no frames drawn\n", what);
      return;
    }
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    const std::size_t p99 = std::max<std::size_t>(1, static_cast<std::size_t>(0.99 * static_cast<double>(s.size()) + 0.999)) - 1;
    std::printf("%-34s %5zu frames  median %6.2f ms  p99 %6.2f ms  max %6.2f ms  redrawn %5.1f %%, %zu over a kept bottom\n",
                what, s.size(), s[s.size() / 2], s[p99], s.back(),
                100.0 * static_cast<double>(pixels) / static_cast<double>(s.size()) / (kW * kH), kept);
  }
};

// Whether a layer of that name (or a copy of it, as the result screen is) is up.
bool Up(engine::Scene& scene, const std::string& layer) {
  const engine::GameObject* layers = scene.root().Find("Layers");
  for (std::size_t i = 0; layers && i < layers->childCount(); ++i) {
    const engine::GameObject* o = layers->GetChild(i);
    if (o->activeInHierarchy() && o->name().rfind(layer, 0) == 0) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int level = argc > 1 ? std::atoi(argv[1]) : 148;
  const double resultSeconds = argc > 2 ? std::atof(argv[2]) : 6;
  const std::filesystem::path dir =
      std::filesystem::path(KP_BENCH_BINARY_DIR) / ("render-play-bench-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);

  engine::Runtime::Options opt;
  opt.screen = {kW, kH};
  opt.services = engine::Services::TestDoubles();
  opt.services.app = std::make_shared<engine::DesktopApplication>(dir.string());
  engine::HeadlessRunner runner(opt);
  RegisterGameTypes();
  engine::SceneLoader::LoadScene(runner.scene(), "scenes/main");
  runner.scene().CreateObject("StartLevel").AddComponent<StartLevelOption>()->level = level;
  auto* bot = runner.scene().CreateObject("Bot").AddComponent<LevelBot>();
  bot->settings.dragSeconds = 0.5f;

  sdl::OffscreenTarget target(kW, kH);
  sdl::SdlRenderer::Options ro;
  ro.target = target.surface();
  ro.partialRedraw = true;
  ro.asyncPictures = true;
  // Kept between runs, as the pictures are between launches after an install.
  ro.pictureCacheFolder = (std::filesystem::path(KP_BENCH_BINARY_DIR) / "render-play-bench-pictures").string();
  sdl::SdlRenderer renderer(target.renderer(), ro);
  renderer.SetViewport(sdl::ComputeViewport(kW, kH));

  Times round, result, other;
  double resultFor = 0;
  bool pictures = false;
  for (int frame = 0; frame < 60 * 600 && resultFor < resultSeconds; ++frame) {
    runner.Step();
    engine::Scene& scene = runner.scene();
    const bool inRound = Up(scene, "CoreGameLayer") && !Up(scene, "VictoryLayer");
    const bool onResult = Up(scene, "VictoryLayer");
    const auto t0 = std::chrono::steady_clock::now();
    if (inRound)
      DrawRoundFrame(renderer, scene);
    else if (onResult)
      DrawResultFrame(renderer, scene);
    else
      DrawOtherFrame(renderer, scene);
    SDL_RenderFlush(target.renderer());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!pictures) {  // every picture made before anything is timed, as on a later launch
      renderer.FinishPictures();
      pictures = true;
      continue;
    }
    if (onResult && bot) {  // the player stays on the result screen
      scene.Destroy(&bot->gameObject());
      bot = nullptr;
    }
    if (onResult) resultFor += 1.0 / 60;
    if (!renderer.frameChanged() || renderer.lastCost().uploads > 0) continue;
    Times& t = inRound ? round : onResult ? result : other;
    t.ms.push_back(ms);
    t.pixels += renderer.lastCost().redrawnPixels;
    if (renderer.lastCost().keptCommands > 0 && !renderer.lastCost().keptBottomMade) ++t.kept;
  }
  std::printf("level %d on %d x %d, software renderer, partial redraw\n", level, kW, kH);
  round.Print("the round (drags, countdown)");
  result.Print("the result screen");
  other.Print("other screens and switches");
  std::filesystem::remove_all(dir);
  return 0;
}
