// Frame cost of the SDL renderer on the software rasteriser at 720 × 1280:
// a screen of 300 images (plain, sprite, rotated sprite) and 100 texts.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/object/scene.h"
#include "engine/runtime.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace {

struct Fixture {
  sdl::OffscreenTarget target{720, 1280};
  engine::Runtime runtime{Options()};
  sdl::SdlRenderer renderer{target.renderer(), RendererOptions(target)};
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kp-render-bench-" + std::to_string(getpid()));
  std::vector<engine::Text*> texts;

  static sdl::SdlRenderer::Options RendererOptions(const sdl::OffscreenTarget& t) {
    sdl::SdlRenderer::Options o;
    o.target = t.surface();  // turned pictures drawn by our own rasteriser, as in the window
    return o;
  }
  static engine::Runtime::Options Options() {
    engine::Runtime::Options o;
    o.screen = {720, 1280};
    return o;
  }

  Fixture() {
    renderer.SetViewport(sdl::ComputeViewport(720, 1280));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "paw.svg").string();
    std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                           "<circle cx=\"32\" cy=\"36\" r=\"18\" fill=\"#e76f51\"/>"
                           "<circle cx=\"14\" cy=\"16\" r=\"8\" fill=\"#e76f51\"/>"
                           "<circle cx=\"50\" cy=\"16\" r=\"8\" fill=\"#e76f51\"/></svg>";
    auto paw = std::make_shared<engine::Sprite>("Bench/paw", file, engine::Vec2{64, 64}, true);
    engine::Scene& scene = runtime.scene();
    for (int i = 0; i < 300; ++i) {
      engine::GameObject& o = scene.CreateObject("Image" + std::to_string(i));
      o.transform().anchorMin = o.transform().anchorMax = {0, 0};
      o.transform().anchoredPosition = {static_cast<float>(40 + (i * 37) % 640), static_cast<float>(40 + (i * 53) % 1200)};
      o.transform().sizeDelta = {64, 64};
      auto* img = o.AddComponent<engine::Image>();
      img->color = engine::Color::Rgb255(60 + i % 190, 120, 200 - i % 150, 0.9f);
      if (i % 3 != 0) img->sprite = paw;
      if (i % 3 == 2) o.transform().localRotation = static_cast<float>(i % 90);
    }
    for (int i = 0; i < 100; ++i) {
      engine::GameObject& o = scene.CreateObject("Text" + std::to_string(i));
      o.transform().anchorMin = o.transform().anchorMax = {0, 0};
      o.transform().anchoredPosition = {static_cast<float>(120 + (i * 71) % 480), static_cast<float>(30 + (i * 97) % 1220)};
      o.transform().sizeDelta = {220, 50};
      auto* t = o.AddComponent<engine::Text>();
      t->text = "Уровень " + std::to_string(i + 1);
      t->fontSize = 28 + i % 3 * 4;
      texts.push_back(t);
    }
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frame() {
    renderer.Render(runtime.scene());
    target.Flush();
  }
};

// Every texture already made: the cost of drawing the whole screen again (a
// frame equal to the last one is not drawn at all, so each is forced).
void BM_RenderScene(benchmark::State& state) {
  Fixture f;
  f.Frame();
  for (auto _ : state) {
    f.renderer.Invalidate();
    f.Frame();
  }
  state.counters["draws"] = static_cast<double>(f.renderer.stats().drawCalls);
}
BENCHMARK(BM_RenderScene)->Unit(benchmark::kMillisecond);

// Ten texts change every frame (counters, timers): their textures are remade.
void BM_RenderSceneTenTextsChanging(benchmark::State& state) {
  Fixture f;
  f.Frame();
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (int i = 0; i < 10; ++i) f.texts[static_cast<std::size_t>(i)]->text = std::to_string(n * 10 + i) + " c";
    f.Frame();
  }
}
BENCHMARK(BM_RenderSceneTenTextsChanging)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
