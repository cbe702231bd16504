#include "platform/web/app.h"

#include <SDL.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/object/game_object.h"
#include "engine/object/rect_transform.h"
#include "engine/core/math.h"
#include "engine/object/scene.h"
#include "engine/runner.h"
#include "engine/runtime.h"
#include "platform/sdl/event_translator.h"
#include "platform/sdl/fullscreen.h"
#include "platform/sdl/mixer_audio_device.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/web/services.h"

namespace web {

namespace {

// What the page is told (platform/web/page/index.html shows it).
EM_JS(void, kp_page_event, (const char* what, int value), {
  if (Module.kpEvent) Module.kpEvent(UTF8ToString(what), value);
});

// A touch on the canvas at CSS pixels (x, y) from its top-left corner, as the
// browser would send it: type 0 starts, 1 moves, 2 ends.
EM_JS(void, kp_touch, (int type, int id, double x, double y), {
  const canvas = Module.canvas;
  const box = canvas.getBoundingClientRect();
  const touch = new Touch({identifier: id, target: canvas, clientX: box.left + x, clientY: box.top + y,
                           pageX: box.left + x, pageY: box.top + y, screenX: box.left + x, screenY: box.top + y,
                           radiusX: 1, radiusY: 1, force: 1});
  const held = Module.kpHeldTouches || (Module.kpHeldTouches = {});
  if (type == 2) delete held[id]; else held[id] = touch;
  const touches = Object.values(held);
  const name = type == 0 ? "touchstart" : type == 1 ? "touchmove" : "touchend";
  canvas.dispatchEvent(new TouchEvent(name, {touches: touches, targetTouches: touches, changedTouches: [touch],
                                            bubbles: true, cancelable: true}));
});

// Everything the loop needs between animation frames; it lives as long as the page.
struct Loop {
  SDL_Window* window = nullptr;
  SDL_Renderer* sdlRenderer = nullptr;
  std::shared_ptr<sdl::SdlRenderer> drawer;
  std::shared_ptr<WebApplication> app;
  sdl::EventTranslator translator;
  sdl::ScreenMapping mapping;
  std::unique_ptr<engine::Runtime> runtime;
  double last = 0;
  bool first = true;
  bool hidden = false;
  bool loadingSeen = false;
  bool stopped = false;
  bool relayTouches = false;

  // Engine pixels (the viewport's, y up) to CSS pixels of the canvas (y down).
  engine::Vec2 ToCss(engine::Vec2 p) const {
    const double sx = static_cast<double>(mapping.windowW) / mapping.drawableW;
    const double sy = static_cast<double>(mapping.windowH) / mapping.drawableH;
    return {static_cast<float>((mapping.viewport.x + p.x) * sx),
            static_cast<float>((mapping.viewport.y + mapping.viewport.h - p.y) * sy)};
  }

  void RefreshMapping() {
    const sdl::ScreenMapping m = sdl::CurrentMapping(window, sdlRenderer);
    if (!first && m.windowW == mapping.windowW && m.windowH == mapping.windowH && m.drawableW == mapping.drawableW &&
        m.drawableH == mapping.drawableH)
      return;
    mapping = m;
    translator.SetMapping(m);
    drawer->SetViewport(m.viewport);
    drawer->Invalidate();
    if (runtime && m.viewport.w > 0 && m.viewport.h > 0) runtime->SetScreenSize(m.screenSize());
  }

  void SetHidden(bool h) {
    if (h == hidden) return;
    hidden = h;
    runtime->NotifyPause(h);
    if (h) FlushSaves();  // the page may not come back: what is saved goes to IndexedDB now
  }

  void Step() {
    if (stopped) return;
    engine::Runtime& rt = *runtime;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (translator.Translate(e, rt.input())) {
        case sdl::AppAction::Pause: rt.NotifyPause(true); break;
        case sdl::AppAction::Resume: rt.NotifyPause(false); break;
        case sdl::AppAction::Resized: RefreshMapping(); break;
        case sdl::AppAction::Quit:  // a page is closed by the browser, not by the game
        case sdl::AppAction::ToggleFullscreen:
        case sdl::AppAction::None: break;
      }
    }
    RefreshMapping();  // a rotation or a zoom changes the canvas without an event of its own
    const double now = emscripten_get_now() / 1000.0;
    // A tab in the background gets no frames: the gap must not become one huge step.
    const double dt = first ? 1.0 / 60 : std::clamp(now - last, 0.0, 0.1);
    last = now;
    first = false;
    rt.Frame(dt);
    if (relayTouches)
      for (const engine::Input::QueuedPointer& q : rt.input().TakeQueuedPointers()) {
        const engine::Vec2 at = ToCss(q.position);
        kp_touch(q.type == engine::Input::QueuedPointer::Down ? 0 : q.type == engine::Input::QueuedPointer::Move ? 1 : 2,
                 q.pointerId, at.x, at.y);
      }
    if (drawer->frameChanged()) SDL_RenderPresent(sdlRenderer);
    if (app->TakeCommitted()) FlushSaves();
    if (!loadingSeen && rt.loadingFinished()) {
      loadingSeen = true;
      kp_page_event("loaded", 0);
    }
    if (auto q = rt.quitRequested()) {
      // The bot's end (or the game's quit): the page stays, the game stops.
      stopped = true;
      rt.NotifyQuit();
      FlushSaves();
      emscripten_cancel_main_loop();
      kp_page_event("quit", *q);
    }
  }
};

Loop* g_loop = nullptr;

void StepOnce(void* loop) { static_cast<Loop*>(loop)->Step(); }

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* loop) {
  static_cast<Loop*>(loop)->SetHidden(e->hidden != 0);
  return EM_FALSE;
}

}  // namespace

std::optional<int> ParseArguments(int argc, const char* const* argv, AppOptions& out) {
  for (int i = 1; i < argc; ++i) {
    // "--name=value", or "--name value", or "--flag".
    std::string name = argv[i];
    std::optional<std::string> value;
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.resize(eq);
    }
    auto option = std::find_if(out.gameOptions.begin(), out.gameOptions.end(),
                               [&](const sdl::GameOption& g) { return g.name == name; });
    if (name == "--relay-touches" && !value) {
      out.relayTouches = true;
      continue;
    }
    const bool known = name == "--seed" || option != out.gameOptions.end();
    if (!known) {
      std::fprintf(stderr, "knotty-paws: unknown option %s\n", name.c_str());
      return 2;
    }
    const bool wantsValue = name == "--seed" || option->value;
    if (wantsValue && !value) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "knotty-paws: %s needs a value\n", name.c_str());
        return 2;
      }
      value = argv[++i];
    }
    if (!wantsValue && value) {
      std::fprintf(stderr, "knotty-paws: %s takes no value\n", name.c_str());
      return 2;
    }
    if (name == "--seed") {
      if (value->empty() || value->size() > 9 || value->find_first_not_of("0123456789") != std::string::npos) {
        std::fprintf(stderr, "knotty-paws: --seed needs a whole number, not \"%s\"\n", value->c_str());
        return 2;
      }
      out.seed = static_cast<std::uint32_t>(std::stoul(*value));
    } else if (option->value) {
      if (option->check)
        if (const std::string why = option->check(*value); !why.empty()) {
          std::fprintf(stderr, "knotty-paws: %s %s\n", name.c_str(), why.c_str());
          return 2;
        }
      *option->value = *value;
    } else if (option->flag) {
      *option->flag = true;
    }
  }
  return std::nullopt;
}

int App::Run(const AppOptions& o, const Setup& setup) {
  // The canvas follows the page's layout (CSS size × device pixel ratio); touches
  // are fingers, not a mouse.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Error(std::string("No video: ") + SDL_GetError());
    kp_page_event("no-webgl", 0);
    return 1;
  }
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  auto* loop = new Loop;  // the page's lifetime: never freed
  g_loop = loop;
  loop->relayTouches = o.relayTouches;
  loop->window = SDL_CreateWindow("Knotty Paws", 0, 0, std::max(1, static_cast<int>(cssW)),
                                  std::max(1, static_cast<int>(cssH)), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (loop->window)
    loop->sdlRenderer = SDL_CreateRenderer(loop->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!loop->sdlRenderer) {
    engine::Log::Error(std::string("No WebGL renderer: ") + SDL_GetError());
    kp_page_event("no-webgl", 0);
    return 1;
  }
  sdl::SdlRenderer::Options ro;
  ro.asyncPictures = false;  // no threads in the page: each picture is made on the frame that first draws it
  ro.spriteCacheBytes = std::size_t{48} << 20;
  loop->drawer = std::make_shared<sdl::SdlRenderer>(loop->sdlRenderer, ro);
  loop->RefreshMapping();

  // The sound device opens at once; the browser lets it play after the first touch.
  std::shared_ptr<engine::AudioDevice> audio = sdl::CreateAudioDevice();
  const std::uint32_t seed = o.seed ? *o.seed : std::random_device{}();
  engine::Log::Info("Data folder " + std::string(kDataFolder) + ", seed " + std::to_string(seed));
  engine::Runtime::Options options;
  options.screen = loop->mapping.screenSize();
  options.services = MakeWebServices(kDataFolder, seed);
  loop->app = std::static_pointer_cast<WebApplication>(options.services.app);
  options.renderer = loop->drawer;
  options.audio = std::move(audio);
  loop->runtime = std::make_unique<engine::Runtime>(std::move(options));
  engine::RegisterEngineTypes();
  if (setup) setup(*loop->runtime);

  emscripten_set_visibilitychange_callback(loop, EM_FALSE, &OnVisibility);
  kp_page_event("started", 0);
  // 0: the browser's animation frames pace the loop; true: main never returns.
  emscripten_set_main_loop_arg(&StepOnce, loop, 0, true);
  return 0;
}

}  // namespace web

// A query for the page's tests: the on-screen rectangle of the active object at
// `path` (scene path, "A/B/C"), in CSS pixels of the canvas, written as
// "x y w h" into `out`; false when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE int kp_object_rect(const char* path, char* out, int outSize) {
  if (!web::g_loop || !web::g_loop->runtime) return 0;
  engine::GameObject* object = web::g_loop->runtime->scene().root().Find(path);
  if (!object || !object->activeInHierarchy()) return 0;
  const auto corners = object->transform().WorldCorners();
  engine::Vec2 lo = corners[0], hi = corners[0];
  for (const engine::Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  const engine::Rect r{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  const engine::Vec2 topLeft = web::g_loop->ToCss({r.x, r.y + r.height}), bottomRight = web::g_loop->ToCss({r.x + r.width, r.y});
  std::snprintf(out, static_cast<std::size_t>(outSize), "%.1f %.1f %.1f %.1f", topLeft.x, topLeft.y,
                bottomRight.x - topLeft.x, bottomRight.y - topLeft.y);
  return 1;
}
