#include "platform/sdl/app.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/object/scene.h"
#include "engine/res/assets.h"
#include "engine/runner.h"
#include "engine/runtime.h"
#include "engine/time/scheduler.h"
#include "engine/ui/input_field.h"
#include "platform/sdl/desktop_services.h"
#include "platform/sdl/event_translator.h"
#include "platform/sdl/frame_report.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/mixer_audio_device.h"
#include "platform/sdl/offscreen.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/viewport.h"

namespace sdl {

namespace {

bool ParseSize(const std::string& s, int& w, int& h) {
  const auto x = s.find_first_of("xX");
  if (x == std::string::npos || x == 0 || x + 1 >= s.size()) return false;
  const std::string a = s.substr(0, x), b = s.substr(x + 1);
  if (a.find_first_not_of("0123456789") != std::string::npos || b.find_first_not_of("0123456789") != std::string::npos)
    return false;
  if (a.size() > 5 || b.size() > 5) return false;
  w = std::stoi(a);
  h = std::stoi(b);
  return w > 0 && h > 0;
}

CLI::Validator Checked(const ValueCheck& check, const std::string& kind) {
  return CLI::Validator([check](std::string& s) { return check(s); }, kind);
}

volatile std::sig_atomic_t g_interrupted = 0;
extern "C" void OnInterrupt(int) { g_interrupted = 1; }

// Everything a run shares, whatever it draws to.
struct Session {
  std::unique_ptr<engine::Runtime> runtime;

  // `data`: the player's data folder (ResolveDataFolder); empty when there is none.
  bool Start(const AppOptions& o, const std::string& data, engine::Vec2 screen, std::shared_ptr<engine::Renderer> renderer,
             std::shared_ptr<engine::AudioDevice> audio, const App::Setup& setup) {
    if (data.empty()) return false;
    const std::uint32_t seed = o.seed ? *o.seed : std::random_device{}();
    engine::Log::Info("Data folder " + data + ", seed " + std::to_string(seed));
    engine::Runtime::Options ro;
    ro.screen = screen;
    ro.services = MakeDesktopServices(data, seed);
    ro.renderer = std::move(renderer);
    ro.audio = std::move(audio);
    runtime = std::make_unique<engine::Runtime>(std::move(ro));
    engine::RegisterEngineTypes();
    if (setup) setup(*runtime);
    return true;
  }
};

// Frames per second over the last whole second of real time.
class FpsMeter {
 public:
  // Returns true when a new figure is ready.
  bool Tick(Uint64 now, Uint64 freq) {
    if (!start_) start_ = now;
    ++frames_;
    const double elapsed = static_cast<double>(now - start_) / static_cast<double>(freq);
    if (elapsed < 1.0) return false;
    rate_ = frames_ / elapsed;
    frames_ = 0;
    start_ = now;
    return true;
  }
  double rate() const { return rate_; }
  std::string Label() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f fps", rate_);
    return buf;
  }

 private:
  Uint64 start_ = 0;
  int frames_ = 0;
  double rate_ = 0;
};

}  // namespace

std::optional<int> ParseCommandLine(int argc, const char* const* argv, AppOptions& out, const std::string& programName) {
  CLI::App cli{"Knotty Paws, a puzzle game about cats tangled in ropes.", programName};
  cli.set_version_flag("--version", programName + " " + KP_VERSION);
  std::string size;
  double runSeconds = 0;
  std::uint32_t seed = 0;
  cli.add_option("--data-dir", out.dataDir, "Folder for the player's data (default: the per-user folder)");
  cli.add_option("--size", size, "Window size, or the virtual screen with --headless / --screenshot (WxH)")
      ->check(CLI::Validator(
          [](std::string& s) {
            int w = 0, h = 0;
            return ParseSize(s, w, h) ? std::string() : std::string("expected WxH, e.g. 720x1280");
          },
          "WxH"));
  cli.add_flag("--headless", out.headless, "No window and no sound; virtual 60 frames per second, as fast as it can");
  const CLI::Validator seconds = Checked(Number(0, 1e9), "SECONDS");
  auto* run = cli.add_option("--run-seconds", runSeconds, "Quit after this many seconds of game time")->check(seconds);
  auto* shot = cli.add_option("--screenshot", out.screenshot, "Render offscreen into this PNG file, then quit");
  cli.add_option("--at", out.screenshotAt, "Game time of the screenshot, in seconds")
      ->check(seconds)
      ->needs(shot);
  cli.add_option("--fps", out.fps, "Frame cap in the window (default: the display's refresh)")
      ->check(CLI::Range(1, 1000));
  auto* seedOpt = cli.add_option("--seed", seed, "Seed of the random source")
                      ->check(Checked(WholeNumber(0, 4294967295LL), "N"));
  cli.add_flag("--show-fps", out.showFps, "Draw an FPS counter and print the rate once a second");
  cli.add_option("--assets", out.assets, "Assets folder")->check(CLI::ExistingDirectory);
  cli.add_option("--frame-report", out.frameReport,
                 "Write a JSON report of the window run's frames to this file at quit");
  cli.add_option("--frame-report-worst", out.frameReportWorst,
                 "List this many costliest frames in the frame report, with what each did")
      ->check(CLI::Range(0, 100000))
      ->needs("--frame-report");
  cli.add_option("--renderer", out.renderer,
                 "Window renderer: gpu, software, or auto (software where no GPU is reachable)")
      ->check(CLI::IsMember({"auto", "gpu", "software"}));
  for (const GameOption& g : out.gameOptions) {
    if (g.flag)
      cli.add_flag(g.name, *g.flag, g.help);
    else if (g.value && g.check)
      cli.add_option(g.name, *g.value, g.help)->check(Checked(g.check, "VALUE"));
    else if (g.value)
      cli.add_option(g.name, *g.value, g.help);
  }
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  if (!size.empty()) ParseSize(size, out.width, out.height);
  if (run->count()) out.runSeconds = runSeconds;
  if (seedOpt->count()) out.seed = seed;
  return std::nullopt;
}

App::App(std::string title) : title_(std::move(title)) {}

int App::Run(int argc, char** argv, const Setup& setup) {
  AppOptions o;
  if (auto code = ParseCommandLine(argc, argv, o)) return *code;
  return Run(o, setup);
}

int App::Run(const AppOptions& o, const Setup& setup) { return o.offscreen() ? RunOffscreen(o, setup) : RunWindow(o, setup); }

int App::RunOffscreen(const AppOptions& o, const Setup& setup) {
  if (!o.assets.empty()) engine::SetAssetsRoot(o.assets);
  const int w = o.width > 0 ? o.width : 720, h = o.height > 0 ? o.height : 1280;
  const Viewport vp = ComputeViewport(w, h);
  std::unique_ptr<OffscreenTarget> target;
  std::shared_ptr<SdlRenderer> drawer;
  if (!o.screenshot.empty()) {
    target = std::make_unique<OffscreenTarget>(w, h);
    if (!target->ok()) return 1;
    SdlRenderer::Options ro;
    ro.target = target->surface();
    drawer = std::make_shared<SdlRenderer>(target->renderer(), ro);
    drawer->SetViewport(vp);
  }
  int code = 0;
  {
    // Frames run with the null renderer; only the screenshot is drawn.
    Session s;
    if (!s.Start(o, ResolveDataFolder(o.dataDir), {static_cast<float>(vp.w), static_cast<float>(vp.h)}, nullptr, nullptr, setup))
      return 1;
    engine::Runtime& rt = *s.runtime;
    g_interrupted = 0;
    auto previousInt = std::signal(SIGINT, OnInterrupt);
    auto previousTerm = std::signal(SIGTERM, OnInterrupt);
    FpsMeter meter;
    bool shotTaken = o.screenshot.empty();
    const double dt = 1.0 / 60;
    for (;;) {
      rt.Frame(dt);
      if (o.showFps && meter.Tick(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()))
        engine::Log::Info(meter.Label() + " (virtual 60 fps)");
      if (!shotTaken && rt.frameTime() >= o.screenshotAt - 1e-9) {
        if (o.showFps && meter.rate() > 0) drawer->SetOverlayText(meter.Label());
        drawer->Render(rt.scene());
        if (target->SavePng(o.screenshot))
          engine::Log::Info("Screenshot " + o.screenshot + " at " + std::to_string(rt.frameTime()) + " s");
        else
          code = 1;
        shotTaken = true;
        if (!o.runSeconds) break;
      }
      if (o.runSeconds && rt.frameTime() >= *o.runSeconds - 1e-9) break;
      if (auto q = rt.quitRequested()) {
        code = *q;
        break;
      }
      if (g_interrupted) break;
    }
    if (!shotTaken) {
      engine::Log::Error("The run ended before the screenshot time");
      code = 1;
    }
    rt.NotifyQuit();
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
  }
  drawer.reset();
  target.reset();
  return code;
}

namespace {

// Whether the GPU renderer would run on a real GPU. On a Linux desktop that
// needs a DRM render node; without one OpenGL is Mesa's software rasteriser,
// which costs far more memory (its LLVM code generator alone is some 60 MB
// resident) and CPU than SDL's own software renderer drawing straight into
// the window.
bool GpuReachable() {
#if defined(__linux__) && !defined(__ANDROID__)
  for (int i = 128; i < 136; ++i) {
    const std::string node = "/dev/dri/renderD" + std::to_string(i);
    if (SDL_RWops* f = SDL_RWFromFile(node.c_str(), "rb")) {
      SDL_RWclose(f);
      return true;
    }
  }
  return false;
#else
  return true;
#endif
}

double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

// What a frame did, for the frame report's worst frames: where its time went,
// what the renderer drew and made, and which of the scene's upper objects
// (two levels below the root: the screens) it showed or hid.
class FrameNotes {
 public:
  std::string Describe(engine::Scene& scene, double frameMs, const SdlRenderer::FrameCost& c, const Viewport& vp) {
    std::string shown, hidden;
    std::vector<std::string> now;
    const engine::GameObject& root = scene.root();
    for (std::size_t i = 0; i < root.childCount(); ++i) {
      const engine::GameObject* a = root.GetChild(i);
      if (a->activeInHierarchy()) now.push_back(a->name());
      for (std::size_t j = 0; j < a->childCount(); ++j)
        if (a->GetChild(j)->activeInHierarchy()) now.push_back(a->name() + "/" + a->GetChild(j)->name());
    }
    for (const auto& n : now)
      if (std::find(active_.begin(), active_.end(), n) == active_.end()) shown += " " + n;
    for (const auto& n : active_)
      if (std::find(now.begin(), now.end(), n) == now.end()) hidden += " " + n;
    active_ = std::move(now);
    char buf[320];
    const double area = vp.w > 0 && vp.h > 0 ? 100.0 * static_cast<double>(c.redrawnPixels) / (static_cast<double>(vp.w) * vp.h) : 0;
    std::snprintf(buf, sizeof buf,
                  "update %.1f, commands %.1f, uploads %.1f, draw %.1f ms; %s; %zu commands, %zu uploads, %zu inflations, "
                  "%zu rasterisations, %zu texts made; kpx copied %lld, resampled %lld, turned %lld, triangles %lld",
                  frameMs - c.buildMs - c.uploadMs - c.drawMs, c.buildMs, c.uploadMs, c.drawMs,
                  !c.drawn ? "not drawn" : c.whole ? "drawn whole" : ("redrawn " + std::to_string(static_cast<int>(area + 0.5)) + " %").c_str(),
                  c.commands, c.uploads, c.inflations, c.rasterisations, c.textRenders, c.copiedPixels / 1000,
                  c.resampledPixels / 1000, c.turnedPixels / 1000, c.trianglePixels / 1000);
    std::string out = buf;
    for (std::size_t i = 0; i < c.costliest.size(); ++i) out += (i ? ", " : "; costliest: ") + c.costliest[i];
    if (!shown.empty()) out += "; shown" + shown;
    if (!hidden.empty()) out += "; hidden" + hidden;
    return out;
  }

 private:
  std::vector<std::string> active_;
};

}  // namespace

int App::RunWindow(const AppOptions& o, const Setup& setup) {
#ifdef __GLIBC__
  // Pictures are big buffers (bands of rasters on the workers, the software
  // renderer's textures, which come and go as screens change): give each of
  // a megabyte or more its own mapping, returned to the system when freed,
  // instead of letting glibc raise its threshold and keep them in its heaps
  // (the workers' own heaps among them).
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
  const bool software = o.renderer == "software" || (o.renderer == "auto" && !GpuReachable());
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // The software renderer draws into the window's own pixels (shared memory
  // with the X server), not through an OpenGL texture.
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Error(std::string("No window: ") + SDL_GetError() + " (try --headless or --screenshot)");
    return 1;
  }
  // Portrait at about 80 % of the display's height, 9:16, within the usable area.
  int w = o.width, h = o.height;
  int refresh = 60;
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
    if (mode.refresh_rate > 0) refresh = mode.refresh_rate;
    if (w <= 0 || h <= 0) {
      h = mode.h * 4 / 5;
      SDL_Rect usable;
      if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::min(h, usable.h * 19 / 20);
      w = h * 9 / 16;
    }
  }
  if (w <= 0 || h <= 0) {
    w = 450;
    h = 800;
  }
  SDL_Window* window = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    engine::Log::Error(std::string("No window: ") + SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(window, 180, 320);
  const Uint32 vsync = o.fps > 0 ? 0 : SDL_RENDERER_PRESENTVSYNC;
  SDL_Renderer* sdlRenderer = software ? nullptr : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync);
  if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer) {
    engine::Log::Error(std::string("No renderer: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_RendererInfo info;
  bool intoSurface = false;  // SDL's software renderer: the window keeps its pixels between frames
  if (SDL_GetRendererInfo(sdlRenderer, &info) == 0) {
    intoSurface = std::string(info.name) == "software";
    const bool waitsForVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && (info.flags & SDL_RENDERER_ACCELERATED);
    engine::Log::Info(std::string("Renderer ") + info.name + (waitsForVsync ? ", vsync" : ""));
  }

  // The assets root first: the sprites' files are found under it.
  if (!o.assets.empty()) engine::SetAssetsRoot(o.assets);
  const std::string data = ResolveDataFolder(o.dataDir);
  SdlRenderer::Options ro;
  ro.asyncPictures = true;
  // Pictures are made once per install and kept packed under the player's folder.
  if (!data.empty()) ro.pictureCacheFolder = data + "PictureCache";
  ro.partialRedraw = intoSurface;
  // Resident sprite textures: about three screens' worth (a screen and the
  // one it switches to, and some); the rest waits compressed and is unpacked
  // again in about a millisecond a screen.
  ro.spriteCacheBytes = std::max<std::size_t>(std::size_t{12} << 20, static_cast<std::size_t>(w) * h * 4 * 3);
  auto drawer = std::make_shared<SdlRenderer>(sdlRenderer, ro);
  auto audio = std::make_shared<LateAudioDevice>();
  EventTranslator translator;
  FrameReport report;
  report.KeepWorst(static_cast<std::size_t>(o.frameReportWorst));
  drawer->SetProfiling(report.keepsWorst());
  FrameNotes notes;
  int code = 0;
  {
    ScreenMapping mapping;
    auto refreshMapping = [&](engine::Runtime* rt) {
      const ScreenMapping m = CurrentMapping(window, sdlRenderer);
      if (rt && m == mapping) return;
      mapping = m;
      translator.SetMapping(m);
      drawer->SetViewport(m.outputViewport());
      if (rt && m.viewport.w > 0 && m.viewport.h > 0) rt->SetScreenSize(m.screenSize());
    };
    refreshMapping(nullptr);
    Session s;
    if (!s.Start(o, data, mapping.screenSize(), drawer, audio, setup)) {
      code = 1;
    } else {
      engine::Runtime& rt = *s.runtime;
      const double budget = 1.0 / (o.fps > 0 ? o.fps : refresh);
      // With vsync the display paces the loop; the cap only stops a runaway
      // rate where vsync does nothing (as under Xvfb), so it sits a little above.
      const double cap = o.fps > 0 ? budget : budget * 0.95;
      // A resting window still wakes this often (outside events, conditions
      // that routines wait on).
      constexpr double kLongestRest = 0.5;
      Uint64 last = SDL_GetPerformanceCounter();
      FpsMeter meter;
      FullscreenSwitch fullscreen;
      bool running = true, first = true;
      double rested = 0;  // how long the last wait slept on purpose
      std::size_t rasterisedAtLoadingEnd = 0;
      bool loadingSeen = false;
      while (running) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
          if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) drawer->Invalidate();
          switch (translator.Translate(e, rt.input())) {
            case AppAction::Quit: running = false; break;
            case AppAction::Pause: rt.NotifyPause(true); break;
            case AppAction::Resume: rt.NotifyPause(false); break;
            case AppAction::ToggleFullscreen:
              fullscreen.Toggle(window);
              refreshMapping(&rt);
              break;
            case AppAction::Resized: refreshMapping(&rt); break;
            case AppAction::None: break;
          }
        }
        if (!running) break;
        refreshMapping(&rt);  // high-DPI and full-screen switches do not always announce themselves
        const Uint64 now = SDL_GetPerformanceCounter();
        // A stall (a dragged window, a debugger) must not become one huge
        // step; a rest the loop chose is game time that really passed.
        const double dt = first ? budget : std::min(std::max(0.1, rested + 0.05), Seconds(now - last));
        last = now;
        first = false;
        rested = 0;
        const Uint64 f0 = SDL_GetPerformanceCounter();
        rt.Frame(dt);
        const double frameMs = Seconds(SDL_GetPerformanceCounter() - f0) * 1000;
        double presentWait = 0;
        if (drawer->frameChanged()) {
          const Uint64 p0 = SDL_GetPerformanceCounter();
          if (intoSurface && !drawer->redrewAll()) {
            // Only the changed parts go to the display.
            const std::vector<SDL_Rect> parts = drawer->redrawn();
            SDL_RenderFlush(sdlRenderer);
            SDL_UpdateWindowSurfaceRects(window, parts.data(), static_cast<int>(parts.size()));
          } else {
            SDL_RenderPresent(sdlRenderer);
          }
          // The present blocks until the display has the frame: vsync, or
          // the display server copying it (software); that wait is not the
          // frame's work, and is reported on its own.
          presentWait = Seconds(SDL_GetPerformanceCounter() - p0);
          // Reading the process's age parses /proc: only for the first present.
          if (!report.hasFirstPresent()) report.SetFirstPresent(FrameReport::ProcessAgeMs());
        }
        if (rt.loadingFinished() && !loadingSeen) {
          loadingSeen = true;
          rasterisedAtLoadingEnd = drawer->stats().rasterisations;
        }
        // Text input (and a phone's on-screen keyboard) only while a field has the focus.
        const bool typing = engine::InputField::Focused() != nullptr;
        if (typing != (SDL_IsTextInputActive() == SDL_TRUE)) typing ? SDL_StartTextInput() : SDL_StopTextInput();
        if (meter.Tick(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()) && o.showFps) {
          engine::Log::Info(meter.Label());
          drawer->SetOverlayText(meter.Label());
        }
        if (o.runSeconds && rt.frameTime() >= *o.runSeconds - 1e-9) running = false;
        if (auto q = rt.quitRequested()) {
          code = *q;
          running = false;
        }
        // Frames are kept only for a report: a long run without one must not grow.
        if (!o.frameReport.empty())
          report.AddFrame(Seconds(SDL_GetPerformanceCounter() - frameStart) - presentWait, presentWait,
                          report.keepsWorst() ? notes.Describe(rt.scene(), frameMs, drawer->lastCost(), drawer->viewport())
                                              : std::string());
        if (!running) break;

        // Rest: nothing changed on screen, no finger is down, no picture is
        // on its way and nothing asked to stay awake. Sleep until input or
        // the scheduler's next timed event (bounded, and never past the end
        // of a --run-seconds run).
        const bool still = !drawer->frameChanged() && !rt.input().AnyPointerHeld() && !drawer->picturesBusy() &&
                           rt.frameTime() >= rt.awakeUntil() && !o.showFps;
        if (still) {
          double until = std::min(rt.scheduler().NextDue(), rt.frameTime() + kLongestRest);
          if (o.runSeconds) until = std::min(until, *o.runSeconds);
          const double sleep = until - rt.frameTime() - Seconds(SDL_GetPerformanceCounter() - now);
          if (sleep > cap) {
            const Uint64 r0 = SDL_GetPerformanceCounter();
            SDL_WaitEventTimeout(nullptr, static_cast<int>(sleep * 1000));
            rested = Seconds(SDL_GetPerformanceCounter() - r0);
            continue;
          }
        }
        const double spent = Seconds(SDL_GetPerformanceCounter() - frameStart);
        double wait = cap - spent;
        if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) wait = std::max(wait, 0.03);
        // One sleep to the end of the frame's slot (the system's sleep is
        // good to a fraction of a millisecond here), never a spin.
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
      }
      rt.NotifyQuit();
      if (!o.frameReport.empty()) {
        const std::size_t total = drawer->stats().rasterisations;
        report.SetRasterisationsDuringPlay(total - (loadingSeen ? rasterisedAtLoadingEnd : 0));
        if (report.Write(o.frameReport)) engine::Log::Info("Frame report " + o.frameReport + ": " + report.ToJson(false));
      }
    }
  }
  audio.reset();
  drawer.reset();
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return code;
}

}  // namespace sdl
