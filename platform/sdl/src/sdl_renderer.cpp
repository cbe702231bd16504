#include "platform/sdl/sdl_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/object/scene.h"
#include "engine/ui/image.h"
#include "engine/render/sprite_uses.h"
#include "engine/res/resources.h"
#include "platform/sdl/font_metrics.h"
#include "soft_quad.h"
#include "sprite_cache.h"
#include "text_cache.h"

namespace sdl {

using engine::DrawCommand;
using engine::DrawFrame;
using engine::DrawVertex;

struct SdlRenderer::Impl {
  Impl(SDL_Renderer* renderer, const Options& options)
      : r(renderer),
        o(options),
        software(IsSoftware(renderer)),
        fonts(o.font, o.boldFont),
        metrics(fonts),
        sprites(renderer, CacheOptions(o, software)),
        runs(renderer, fonts, o.textCacheEntries, o.textCacheBytes) {}

  static bool IsSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    return SDL_GetRendererInfo(renderer, &info) == 0 && std::string(info.name) == "software";
  }
  static SpriteCache::Options CacheOptions(const Options& o, bool software) {
    SpriteCache::Options c;
    c.textureBytes = o.spriteCacheBytes;
    // Two workers, more where the machine has the cores to spare (at most
    // four): the pictures must all be in while the loading screen shows.
    c.workers = o.asyncPictures ? std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 2, 2, 4) : 0;
    c.readablePixels = software;
    c.remakeAfterSeconds = o.remakeAfterSeconds;
    c.clock = o.clock;
    c.diskFolder = o.pictureCacheFolder;
    return c;
  }

  SDL_Renderer* r;
  Options o;
  bool software;  // SDL's software renderer: its target's pixels are plain memory
  Viewport vp{0, 0, 720, 1280};
  FontSet fonts;
  TtfFontMetrics metrics;
  engine::TextLayoutCache layouts;
  SpriteCache sprites;
  TextRunCache runs;
  // frame is what Render has just built, drawn what the target last received. Dirty compares the
  // two.
  DrawFrame frame, drawn;
  // force asks for a full redraw even when both frames are equal, and stays set until a frame has
  // been drawn.
  bool drawnValid = false, force = true, changed = false, prepared = false;
  std::string overlay;
  std::size_t drawCalls = 0, framesDrawn = 0;
  FrameCost cost;
  bool profiling = false;
  const char* path = "";  // how the last command was drawn (profiling)
  std::vector<std::pair<double, std::string>> timed;  // a profiled frame's commands
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  // The clip now set on the renderer: -1 for not known, 0 for none, otherwise one more than its
  // place in the frame's clips.
  int clip = -1;
  SDL_Rect clipRect{0, 0, 0, 0};  // where drawing lands now (viewport pixels)

  // Pixels of `box` (viewport pixels) inside the current clip.
  long long Covered(const SDL_Rect& box) const {
    SDL_Rect out;
    return SDL_IntersectRect(&box, &clipRect, &out) ? static_cast<long long>(out.w) * out.h : 0;
  }

  // The engine counts y from the bottom and SDL from the top: in a viewport 1280 high, 1200
  // becomes 80.
  SDL_FPoint ToTarget(engine::Vec2 p) const { return {p.x, static_cast<float>(vp.h) - p.y}; }

  SDL_Rect dirty{0, 0, 0, 0};  // the part being drawn (viewport pixels)
  std::vector<SDL_Rect> parts;  // the parts the last frame redrew, apart (viewport pixels)
  bool full = true;             // the whole target was redrawn

  // The bottom of the screen kept drawn (the software renderer, drawing into
  // a surface): the viewport's pixels once the background and the first
  // `count` commands of `key` are drawn. While frames start with those same
  // commands (a screen's backdrop and the translucent fill over it, under a
  // picture that turns every frame), the redrawn parts copy these pixels
  // instead of drawing those commands again.
  struct Bottom {
    SDL_Surface* pixels = nullptr;
    engine::DrawFrame key;
    std::size_t count = 0;
    bool valid = false;
    // Gone with its pixels: a screen's copy is not held through the screens
    // after it that keep none (5 MB at 864 × 1536).
    void Drop() {
      valid = false;
      SDL_FreeSurface(pixels);
      pixels = nullptr;
    }
    ~Bottom() { SDL_FreeSurface(pixels); }
  } bottom;
  std::size_t sharedBefore = 0;  // commands the last drawn frame began with as the one before it
  std::size_t fromBottom = 0;    // this frame: its first commands, drawn by copying the kept bottom
  bool makeBottom = false;       // this frame keeps its first `fromBottom` commands' pixels as it draws them
  std::size_t bottomsKept = 0;

  void Render(engine::Scene& scene);
  engine::Tiling Tiles() const;
  void ReleaseHidden(engine::Scene& scene);
  std::vector<std::uint32_t> inUse;  // sprites of the shown objects (ReleaseHidden)
  void Dirty(bool pictures);
  void PlanBottom(bool pictures);
  void KeepBottom(std::size_t count, const DrawFrame& f);
  bool CopyBottom();
  void Box(std::vector<SDL_Rect>& boxes, const DrawFrame& f, const DrawCommand& c) const;
  void Prepare(engine::Scene& scene);
  void Draw(const DrawFrame& f);
  void SetClip(const DrawFrame& f, int index);
  void Profile(const DrawFrame& f, const DrawCommand& c, std::chrono::steady_clock::time_point start);
  void Copy(const SpriteCache::Picture& pic, const DrawCommand& c, const DrawVertex* v);
  bool Turned(const SpriteCache::Picture& pic, const DrawCommand& c, const DrawVertex* v);
  bool Direct(const SpriteCache::Picture& pic, PixelSpan& target, PixelSpan& source);
  SDL_Surface* TargetSurface() const;
  void Geometry(SDL_Texture* tex, const DrawCommand& c, const DrawVertex* v);
  void DrawOverlay();
};

void SdlRenderer::Impl::Prepare(engine::Scene& scene) {
  // Every picture the scene can show is made on the workers while the first
  // screen (the loading screen) is up, those on screen now first: at each
  // size its layout draws it at, and at its natural size at the canvas scale
  // too, as code gives pictures to images of other sizes at run time (a
  // city's background, a rope stretched between two cats). Pictures only
  // code loads by path get their natural size.
  prepared = true;
  const float scale = scene.canvasScale();
  const engine::Tiling tiling = Tiles();
  // A picture drawn in tiles is made tile by tile (never whole).
  const auto prepare = [&](const engine::Sprite& sprite, engine::Vec2 px, bool soon) {
    if (!sprite.isVector() || !engine::DrawnInTiles(px, tiling)) {
      sprites.Prepare(sprite, px.x, px.y, soon);
      return;
    }
    const int w = static_cast<int>(std::lround(px.x)), h = static_cast<int>(std::lround(px.y));
    sprites.PrepareTiles(sprite, static_cast<float>(w), static_cast<float>(h), engine::TilesOf(w, h, tiling), soon);
  };
  std::vector<const engine::Sprite*> seen;
  for (const engine::SpriteUse& u : engine::CollectSpriteUses(scene)) {
    for (const engine::Vec2 px : u.sizes) prepare(*u.sprite, px, u.shown);
    prepare(*u.sprite, u.sprite->size() * scale, false);
    seen.push_back(u.sprite);
  }
  std::sort(seen.begin(), seen.end());
  for (const std::string& path : engine::Resources::List("", {".svg", ".png"}))
    if (auto s = engine::Resources::Load<engine::Sprite>(path); s && !std::binary_search(seen.begin(), seen.end(), s.get()))
      prepare(*s, s->size() * scale, false);
}

engine::Tiling SdlRenderer::Impl::Tiles() const {
  engine::Tiling t;
  if (!o.tileBigPictures) return t;
  t.screen = {static_cast<float>(vp.w), static_cast<float>(vp.h)};
  t.margin = std::max(1, vp.w / 7);
  return t;
}

void SdlRenderer::Impl::ReleaseHidden(engine::Scene& scene) {
  // The sprites every shown object holds (the draw list has only those):
  // pictures of screens that were hidden are not due back soon, and their
  // textures go once they have not been drawn for a moment (a sprite an
  // image swaps back and forth keeps its own meanwhile).
  constexpr std::uint64_t kNotDrawnFor = 30;
  inUse.clear();
  for (const engine::DrawItem& item : scene.drawList()) {
    item.object->ForEachComponent<engine::Image>([&](engine::Image* img, engine::Component&) {
      if (img->sprite) inUse.push_back(img->sprite->id());
    });
    item.object->ForEachComponent<engine::SkeletonAnimation>([&](engine::SkeletonAnimation* fig, engine::Component&) {
      if (!fig->figure) return;
      if (auto s = fig->figure->sprite()) inUse.push_back(s->id());
      for (const auto& [name, anim] : fig->figure->animations())
        if (anim.sprite) inUse.push_back(anim.sprite->id());
    });
  }
  std::sort(inUse.begin(), inUse.end());
  inUse.erase(std::unique(inUse.begin(), inUse.end()), inUse.end());
  sprites.ReleaseUnused(inUse, kNotDrawnFor);
}

void SdlRenderer::Impl::Render(engine::Scene& scene) {
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
  const SpriteCache::Counts before = sprites.counts();
  const std::size_t textsBefore = runs.renders();
  const auto t0 = Clock::now();
  if (o.asyncPictures && !prepared) Prepare(scene);
  engine::BuildDrawCommands(scene.drawList(), &metrics, &layouts, frame, Tiles());
  const auto t1 = Clock::now();
  const bool pictures = sprites.Pump(o.uploadBudgetMs / 1000.0);
  const auto t2 = Clock::now();
  changed = force || pictures || !drawnValid || !(frame == drawn);
  cost = FrameCost{};
  cost.buildMs = ms(t0, t1);
  cost.uploadMs = ms(t1, t2);
  cost.commands = frame.commands.size();
  if (changed) {
    // The tiles near the screen (a frame equal to the last has the same).
    for (const engine::NearTile& t : frame.nearTiles) sprites.KeepNear(*t.sprite, t.pixelW, t.pixelH, t.tile);
    Dirty(pictures);
    PlanBottom(pictures);
    cost.keptCommands = fromBottom;
    cost.keptBottomMade = makeBottom;
    timed.clear();
    for (const SDL_Rect& part : parts) {
      dirty = part;
      Draw(frame);
      cost.redrawnPixels += static_cast<long long>(part.w) * part.h;
    }
    // The software renderer queues its drawing until a flush: do it here, so
    // the drawing is the frame's work and the present only hands the pixels on.
    SDL_RenderFlush(r);
    cost.drawMs = ms(t2, Clock::now());
    cost.drawn = true;
    cost.whole = full;
    if (profiling) {
      std::sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      for (std::size_t i = 0; i < std::min<std::size_t>(timed.size(), 4); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, " %.1f ms", timed[i].first);
        cost.costliest.push_back(timed[i].second + text);
      }
    }
  }
  const SpriteCache::Counts after = sprites.counts();
  cost.uploads = after.uploads - before.uploads;
  cost.inflations = after.inflations - before.inflations;
  cost.rasterisations = after.rasterisations - before.rasterisations;
  cost.textRenders = runs.renders() - textsBefore;
  if (!changed) return;
  std::swap(frame, drawn);
  drawnValid = true;
  force = false;
  ++framesDrawn;
  sprites.EndFrame();
  ReleaseHidden(scene);
}

void SdlRenderer::Impl::Box(std::vector<SDL_Rect>& boxes, const DrawFrame& f, const DrawCommand& c) const {
  if (c.vertexCount == 0) return;
  const DrawVertex* v = f.Vertices(c);
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (std::uint32_t i = 0; i < c.vertexCount; ++i) {
    const SDL_FPoint p = ToTarget(v[i].position);
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  // A pixel of margin for filtering and rounding, and only what is on the viewport.
  const SDL_Rect b{static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::floor(y0)) - 2,
                   static_cast<int>(std::ceil(x1) - std::floor(x0)) + 4, static_cast<int>(std::ceil(y1) - std::floor(y0)) + 4};
  const SDL_Rect whole{0, 0, vp.w, vp.h};
  SDL_Rect on;
  if (SDL_IntersectRect(&b, &whole, &on)) boxes.push_back(on);
}

namespace {

long long Area(const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; }

// Whether command x of frame a draws exactly what command y of frame b does:
// the same picture or colour, corners, clip and text.
bool SameCommand(const DrawFrame& a, const DrawCommand& x, const DrawFrame& b, const DrawCommand& y) {
  if (!(x == y) || !std::equal(a.Vertices(x), a.Vertices(x) + x.vertexCount, b.Vertices(y))) return false;
  if (x.kind == DrawCommand::Kind::Text) {
    const engine::TextRun &p = a.runs[x.run], &q = b.runs[y.run];
    if (p.pixelSize != q.pixelSize || p.bold != q.bold || a.RunText(p) != b.RunText(q)) return false;
  }
  return x.clip == 0 || a.clips[x.clip - 1u] == b.clips[y.clip - 1u];
}

// How many commands, at most `most`, frames a and b begin with alike.
std::size_t SharedStart(const DrawFrame& a, const DrawFrame& b, std::size_t most) {
  most = std::min({most, a.commands.size(), b.commands.size()});
  std::size_t i = 0;
  while (i < most && SameCommand(a, a.commands[i], b, b.commands[i])) ++i;
  return i;
}

// Boxes kept apart where apart they are fewer pixels: two are joined when
// the box around both is no bigger than the two together (they mostly
// overlap, or touch along a side), so a dragged cat and its ropes make one
// box and the countdown's bar at the top another.
void Join(std::vector<SDL_Rect>& boxes) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < boxes.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < boxes.size() && !joined; ++j) {
        SDL_Rect u;
        SDL_UnionRect(&boxes[i], &boxes[j], &u);
        if (Area(u) <= Area(boxes[i]) + Area(boxes[j])) {
          boxes[i] = u;
          boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
      }
  }
}

}  // namespace

void SdlRenderer::Impl::Dirty(bool pictures) {
  // What differs from the frame drawn last, when the target keeps its
  // pixels between frames: the boxes of the commands that changed, before
  // and after, joined where they overlap. Anything else redraws the whole viewport.
  const SDL_Rect whole{0, 0, vp.w, vp.h};
  full = true;
  parts.assign(1, whole);
  if (!o.partialRedraw || force || pictures || !drawnValid || frame.commands.size() != drawn.commands.size() ||
      !(frame.clips == drawn.clips))
    return;
  // Past this many changed commands the boxes are one box around them all.
  constexpr std::size_t kMostBoxes = 64;
  std::vector<SDL_Rect> boxes;
  for (std::size_t i = 0; i < frame.commands.size(); ++i) {
    const DrawCommand& a = frame.commands[i];
    const DrawCommand& b = drawn.commands[i];
    if (SameCommand(frame, a, drawn, b)) continue;
    Box(boxes, frame, a);
    Box(boxes, drawn, b);
  }
  if (boxes.empty()) return;
  if (boxes.size() > kMostBoxes) {
    for (std::size_t i = 1; i < boxes.size(); ++i) SDL_UnionRect(&boxes[0], &boxes[i], &boxes[0]);
    boxes.resize(1);
  }
  Join(boxes);
  long long area = 0;
  for (const SDL_Rect& b : boxes) area += Area(b);
  if (area >= Area(whole)) return;
  full = false;
  parts = std::move(boxes);
}

void SdlRenderer::Impl::PlanBottom(bool pictures) {
  // The bottom is kept once a frame's first commands have stayed the same for
  // three drawn frames in a row (a screen that stands still under something
  // moving), and used while frames keep beginning with them. Kept pixels go
  // when a picture or the viewport changes, and while pictures are still
  // being made (a blurred stand-in may be replaced at any frame).
  constexpr std::size_t kLeast = 2;  // one command alone is no quicker copied than drawn
  fromBottom = 0;
  makeBottom = false;
  const std::size_t shared = drawnValid ? SharedStart(frame, drawn, frame.commands.size()) : 0;
  const std::size_t before = std::exchange(sharedBefore, shared);
  SDL_Surface* t = TargetSurface();
  if (!o.keepBottom || !t || SDL_MUSTLOCK(t) || t->format->BytesPerPixel != 4 || force || pictures || sprites.busy()) {
    bottom.Drop();
    return;
  }
  if (bottom.valid && SharedStart(frame, bottom.key, bottom.count) == bottom.count) {
    fromBottom = bottom.count;
    return;
  }
  bottom.Drop();
  const std::size_t count = std::min(shared, before);
  if (count < kLeast) return;
  // Kept while the frame is drawn whole: a frame that redraws less than half
  // the screen is not made whole for it (a drag's ropes and cat).
  const SDL_Rect whole{0, 0, vp.w, vp.h};
  if (!full) {
    long long area = 0;
    for (const SDL_Rect& p : parts) area += Area(p);
    if (2 * area < Area(whole)) return;
    full = true;
    parts.assign(1, whole);
  }
  if (!bottom.pixels || bottom.pixels->w != vp.w || bottom.pixels->h != vp.h || bottom.pixels->format->format != t->format->format) {
    SDL_FreeSurface(bottom.pixels);
    bottom.pixels = SDL_CreateRGBSurfaceWithFormat(0, vp.w, vp.h, 32, t->format->format);
    if (!bottom.pixels) return;
    SDL_SetSurfaceBlendMode(bottom.pixels, SDL_BLENDMODE_NONE);
  }
  fromBottom = count;
  makeBottom = true;
}

void SdlRenderer::Impl::KeepBottom(std::size_t count, const DrawFrame& f) {
  // The viewport as drawn so far, straight from the target's pixels.
  SDL_RenderFlush(r);
  SDL_Surface* t = TargetSurface();
  SDL_Rect from{vp.x, vp.y, vp.w, vp.h};
  SDL_BlendMode mode;
  SDL_GetSurfaceBlendMode(t, &mode);
  SDL_SetSurfaceBlendMode(t, SDL_BLENDMODE_NONE);
  const bool ok = SDL_BlitSurface(t, &from, bottom.pixels, nullptr) == 0;
  SDL_SetSurfaceBlendMode(t, mode);
  if (!ok) return;
  bottom.key = f;
  bottom.count = count;
  bottom.valid = true;
  ++bottomsKept;
}

bool SdlRenderer::Impl::CopyBottom() {
  SDL_RenderFlush(r);
  SDL_Surface* t = TargetSurface();
  SDL_Rect from = dirty, to{dirty.x + vp.x, dirty.y + vp.y, dirty.w, dirty.h};
  if (!t || SDL_BlitSurface(bottom.pixels, &from, t, &to) != 0) return false;
  cost.copiedPixels += Area(dirty);
  return true;
}

void SdlRenderer::Impl::Draw(const DrawFrame& f) {
  drawCalls = 0;
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  clip = -1;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  const SDL_Rect area{vp.x, vp.y, vp.w, vp.h};
  if (full) {
    SDL_SetRenderDrawColor(r, o.bars.r, o.bars.g, o.bars.b, o.bars.a);
    SDL_RenderClear(r);
  }
  SDL_RenderSetViewport(r, &area);
  // The kept bottom copied in place of the background and the commands it holds.
  std::size_t first = !makeBottom && fromBottom > 0 && CopyBottom() ? fromBottom : 0;
  if (first == 0) {
    SDL_SetRenderDrawColor(r, o.background.r, o.background.g, o.background.b, o.background.a);
    SDL_RenderFillRect(r, &dirty);
  }
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  if (!full) SDL_RenderSetClipRect(r, &dirty);
  clipRect = dirty;
  for (std::size_t i = first;; ++i) {
    if (makeBottom && i == fromBottom) KeepBottom(i, f);
    if (i == f.commands.size()) break;
    const DrawCommand& c = f.commands[i];
    const auto c0 = std::chrono::steady_clock::now();
    SetClip(f, c.clip);
    const DrawVertex* v = f.Vertices(c);
    switch (c.kind) {
      case DrawCommand::Kind::Fill:
        if (c.upright && !c.fan) {
          const SDL_FPoint a = ToTarget(v[1].position), b = ToTarget(v[3].position);
          const SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
          SDL_SetRenderDrawColor(r, c.color.r, c.color.g, c.color.b, c.color.a);
          SDL_RenderFillRectF(r, &dst);
          ++drawCalls;
        } else {
          Geometry(nullptr, c, v);
        }
        break;
      case DrawCommand::Kind::Sprite: {
        const SpriteCache::Picture pic = c.tile.whole() ? sprites.Get(*c.sprite, c.pixelW, c.pixelH)
                                                        : sprites.GetTile(*c.sprite, c.pixelW, c.pixelH, c.tile);
        if (!pic.texture) break;  // not made yet, cannot be loaded, or clear: nothing shows
        if (c.upright && !c.fan)
          Copy(pic, c, v);
        else if (c.fan || !Turned(pic, c, v))
          Geometry(pic.texture, c, v);
        break;
      }
      case DrawCommand::Kind::Text: {
        const engine::TextRun& run = f.runs[c.run];
        const TextTexture& t = runs.Get(f.RunText(run), run.pixelSize, run.bold);
        if (!t.texture) break;
        if (c.upright)
          Copy({t.texture, false, t.w, t.h}, c, v);
        else
          Geometry(t.texture, c, v);
        break;
      }
    }
    if (profiling) Profile(f, c, c0);
  }
  if (clip >= 0) SDL_RenderSetClipRect(r, nullptr);
  clip = -1;
  if (!overlay.empty()) DrawOverlay();
  SDL_RenderSetViewport(r, nullptr);
}

void SdlRenderer::Impl::Profile(const DrawFrame& f, const DrawCommand& c, std::chrono::steady_clock::time_point start) {
  // SDL only queues the calls. Flushing after each command puts its drawing time on that command,
  // at the price of a slower frame, so this runs only while profiling.
  SDL_RenderFlush(r);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::string what = c.kind == DrawCommand::Kind::Fill     ? std::string("fill")
                     : c.kind == DrawCommand::Kind::Sprite ? c.sprite->path()
                                                           : "text \"" + std::string(f.RunText(f.runs[c.run])) + "\"";
  char how[96];
  // A default colour means untouched. Alpha is tested first, so a picture both faded and tinted is
  // reported as faded.
  std::snprintf(how, sizeof how, " %.0fx%.0f %s%s", static_cast<double>(c.pixelW), static_cast<double>(c.pixelH), path,
                c.color == engine::Rgba8{} ? "" : c.color.a < 255 ? " faded" : " tinted");
  timed.emplace_back(ms, what + (c.kind == DrawCommand::Kind::Fill ? std::string(c.color.a < 255 ? " translucent" : "") : how));
  // Cleared so that a command which draws nothing does not take over the route of the one before.
  path = "";
}

void SdlRenderer::Impl::SetClip(const DrawFrame& f, int index) {
  // Neighbouring commands often share a clip, and this saves setting it again.
  if (index == clip) return;
  clip = index;
  if (index == 0) {
    SDL_RenderSetClipRect(r, full ? nullptr : &dirty);
    clipRect = dirty;
    return;
  }
  // Clip 0 stands for none, so the list is read one place lower.
  const engine::Rect& c = f.clips[static_cast<std::size_t>(index - 1)];
  // Rounded outwards, so pixels partly inside stay visible: x 10.4 with width 5.2 covers 10 to 16.
  const float x0 = std::floor(c.x), x1 = std::ceil(c.x + c.width);
  // The engine's rectangle starts at its lower edge. In a viewport 1280 high, y 100 with height 50
  // gives a top of 1130 and a bottom of 1180.
  const float top = std::floor(static_cast<float>(vp.h) - (c.y + c.height));
  const float bottom = std::ceil(static_cast<float>(vp.h) - c.y);
  SDL_Rect cr{static_cast<int>(x0), static_cast<int>(top), static_cast<int>(x1 - x0), static_cast<int>(bottom - top)};
  if (!full && !SDL_IntersectRect(&cr, &dirty, &cr)) cr = {0, 0, 0, 0};
  if (cr.w <= 0 || cr.h <= 0) cr = {-1, -1, 1, 1};  // nothing of it in the redrawn part
  SDL_RenderSetClipRect(r, &cr);
  clipRect = cr;
}

void SdlRenderer::Impl::Copy(const SpriteCache::Picture& pic, const DrawCommand& c, const DrawVertex* v) {
  // v[1] is the upper-left corner, v[3] the lower-right one.
  const SDL_FPoint a = ToTarget(v[1].position), b = ToTarget(v[3].position);
  SDL_FRect dst{a.x, a.y, b.x - a.x, b.y - a.y};
  // An empty or mirrored box draws nothing.
  if (dst.w <= 0 || dst.h <= 0) return;
  // Texture coordinates become texel edges: 0.25 to 0.75 of a picture 64 wide selects 16 to 48.
  const int sx0 = static_cast<int>(std::lround(v[1].uv.x * static_cast<float>(pic.w)));
  const int sx1 = static_cast<int>(std::lround(v[3].uv.x * static_cast<float>(pic.w)));
  const int sy0 = static_cast<int>(std::lround(v[1].uv.y * static_cast<float>(pic.h)));
  const int sy1 = static_cast<int>(std::lround(v[3].uv.y * static_cast<float>(pic.h)));
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
  // Drawn within a pixel of its raster's size: placed on whole pixels at
  // exactly that size, so the picture is copied pixel for pixel instead of
  // resampled (SDL's software renderer resamples through a temporary of
  // the whole picture, and any difference of size, even a pixel, does it).
  const bool whole = std::fabs(dst.w - static_cast<float>(src.w)) <= 1 && std::fabs(dst.h - static_cast<float>(src.h)) <= 1;
  // The raster is centred in the box asked for and then rounded: x 10.4 and width 100.6, with a
  // raster 100 wide, give 10.7 and so 11.
  if (whole) dst = {std::round(dst.x + (dst.w - static_cast<float>(src.w)) / 2), std::round(dst.y + (dst.h - static_cast<float>(src.h)) / 2),
                    static_cast<float>(src.w), static_cast<float>(src.h)};
  const SDL_Rect box{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w), static_cast<int>(dst.h)};
  (whole ? cost.copiedPixels : cost.resampledPixels) += Covered(box);
  path = whole ? "copied" : "resampled";
  ++drawCalls;
  // Faded or tinted, copied pixel for pixel on the software renderer: our
  // own loop, half again as quick as SDL's generic modulating blitter.
  PixelSpan target, source;
  if (whole && !(c.color == engine::Rgba8{}) && Direct(pic, target, source)) {
    // This loop writes to the target's memory, where SDL's viewport has no effect, so the
    // viewport's corner is added to both the clip and the place.
    BlendCopy(target, {clipRect.x + vp.x, clipRect.y + vp.y, clipRect.w, clipRect.h}, source, src, box.x + vp.x, box.y + vp.y,
              {c.color.r, c.color.g, c.color.b, c.color.a});
    return;
  }
  // Colour, alpha and blend mode stay on a cached texture. Each draw sets all three, or it would
  // inherit those of the last use.
  SDL_SetTextureColorMod(pic.texture, c.color.r, c.color.g, c.color.b);
  SDL_SetTextureAlphaMod(pic.texture, c.color.a);
  // An opaque picture drawn without transparency needs no blending: the
  // software renderer copies it instead of mixing every pixel.
  SDL_SetTextureBlendMode(pic.texture, pic.opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_RenderCopyF(r, pic.texture, &src, &dst);
}

SDL_Surface* SdlRenderer::Impl::TargetSurface() const {
  if (!software) return nullptr;
  if (o.target) return o.target;
  // SDL may replace a window's surface when the size changes, so it is asked for anew and not
  // stored.
  SDL_Window* w = SDL_RenderGetWindow(r);
  return w ? SDL_GetWindowSurface(w) : nullptr;
}

// On false, neither span has been filled and the caller must draw through SDL.
bool SdlRenderer::Impl::Direct(const SpriteCache::Picture& pic, PixelSpan& target, PixelSpan& source) {
  // On the software renderer: the target's pixels and the picture's, after
  // whatever SDL has queued is drawn.
  const void* px = nullptr;
  int pitch = 0;
  if (!software || !SpriteCache::ReadPixels(pic.texture, px, pitch)) return false;
  // Direct writes go past SDL's queue. Commands still waiting there belong underneath and would
  // otherwise be painted over this picture later.
  SDL_RenderFlush(r);
  SDL_Surface* t = TargetSurface();
  // A surface that needs locking or has another pixel layout is left to SDL.
  if (!t || SDL_MUSTLOCK(t) || (t->format->format != SDL_PIXELFORMAT_ARGB8888 && t->format->format != SDL_PIXELFORMAT_RGB888))
    return false;
  target = {t->pixels, t->w, t->h, t->pitch};
  source = {const_cast<void*>(px), pic.w, pic.h, pitch};
  return true;
}

bool SdlRenderer::Impl::Turned(const SpriteCache::Picture& pic, const DrawCommand& c, const DrawVertex* v) {
  // A turned picture on the software renderer: drawn here (soft_quad.h),
  // straight into the target's pixels.
  PixelSpan target, source;
  if (c.vertexCount != 4 || !Direct(pic, target, source)) return false;
  SDL_FPoint corner[4], texel[4];
  for (int i = 0; i < 4; ++i) {
    const SDL_FPoint p = ToTarget(v[i].position);
    // Corners move from viewport to target pixels, and texture coordinates are scaled to texels of
    // the picture.
    corner[i] = {p.x + static_cast<float>(vp.x), p.y + static_cast<float>(vp.y)};
    texel[i] = {v[i].uv.x * static_cast<float>(pic.w), v[i].uv.y * static_cast<float>(pic.h)};
  }
  const SDL_Rect clipOnTarget{clipRect.x + vp.x, clipRect.y + vp.y, clipRect.w, clipRect.h};
  // The shape may be refused here. Draw then falls back on triangles, so nothing is counted before
  // this succeeds.
  if (!DrawTexturedParallelogram(target, clipOnTarget, source, corner, texel, {c.color.r, c.color.g, c.color.b, c.color.a}))
    return false;
  ++drawCalls;
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const SDL_FPoint& p : corner)
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  path = "turned";
  // Back in viewport pixels, as the clip is. The box around the corners is counted, so a square
  // turned by 45 degrees counts about twice its area.
  cost.turnedPixels += Covered({static_cast<int>(x0) - vp.x, static_cast<int>(y0) - vp.y, static_cast<int>(x1 - x0) + 1,
                                static_cast<int>(y1 - y0) + 1});
  return true;
}

void SdlRenderer::Impl::Geometry(SDL_Texture* tex, const DrawCommand& c, const DrawVertex* v) {
  // The two lists are members, so their memory serves one command after another.
  verts.clear();
  indices.clear();
  const SDL_Color col{c.color.r, c.color.g, c.color.b, c.color.a};
  for (std::uint32_t i = 0; i < c.vertexCount; ++i) {
    SDL_Vertex sv;
    sv.position = ToTarget(v[i].position);
    sv.color = col;
    sv.tex_coord = {v[i].uv.x, v[i].uv.y};
    verts.push_back(sv);
  }
  if (c.fan) {
    // All triangles share vertex 0: five vertices give 0-1-2, 0-2-3 and 0-3-4, and fewer than
    // three give none.
    for (std::uint32_t i = 1; i + 1 < c.vertexCount; ++i) {
      indices.push_back(0);
      indices.push_back(static_cast<int>(i));
      indices.push_back(static_cast<int>(i + 1));
    }
  } else {
    // Splits the quad along the diagonal from 0 to 2, which takes four vertices.
    indices.assign({0, 1, 2, 0, 2, 3});
  }
  if (tex) {
    // Vertex colours carry the tint here.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                     static_cast<int>(indices.size()));
  ++drawCalls;
  // Each triangle counts its own bounding box, so the figure runs high: an unclipped upright
  // square of 10 by 10 on whole pixels counts 11 by 11 twice, 242 in all.
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (std::size_t k = 0; k < 3; ++k) {
      const SDL_FPoint p = verts[static_cast<std::size_t>(indices[i + k])].position;
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    path = "as triangles";
    cost.trianglePixels += Covered({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0) + 1, static_cast<int>(y1 - y0) + 1});
  }
}

void SdlRenderer::Impl::DrawOverlay() {
  const TextTexture& tt = runs.Get(overlay, 20, true);
  if (!tt.texture) return;
  // Leaves four pixels beside the text and two above and below: text of 100 by 20 gets a box of
  // 108 by 24.
  const SDL_FRect back{4, 4, static_cast<float>(tt.w + 8), static_cast<float>(tt.h + 4)};
  SDL_SetRenderDrawColor(r, 0, 0, 0, 160);
  SDL_RenderFillRectF(r, &back);
  SDL_SetTextureColorMod(tt.texture, 255, 255, 0);
  SDL_SetTextureAlphaMod(tt.texture, 255);
  const SDL_FRect dst{8, 6, static_cast<float>(tt.w), static_cast<float>(tt.h)};
  SDL_RenderCopyF(r, tt.texture, nullptr, &dst);
  drawCalls += 2;
}

// --- public -----------------------------------------------------------------

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer, Options{}) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Options options) {
  impl_ = std::make_unique<Impl>(renderer, options);
  int w = 0, h = 0;
  // If the size cannot be read, the viewport keeps its default of 720 by 1280.
  if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0) impl_->vp = ComputeViewport(w, h);
}

// Defined here, where Impl is complete, as the owning pointer needs that to delete it.
SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::SetViewport(const Viewport& viewport) {
  if (!(impl_->vp == viewport)) impl_->force = true;
  impl_->vp = viewport;
}
const Viewport& SdlRenderer::viewport() const { return impl_->vp; }
void SdlRenderer::Render(engine::Scene& scene) { impl_->Render(scene); }
void SdlRenderer::Invalidate() { impl_->force = true; }
bool SdlRenderer::frameChanged() const { return impl_->changed; }
std::vector<SDL_Rect> SdlRenderer::redrawn() const {
  std::vector<SDL_Rect> out;
  for (const SDL_Rect& d : impl_->parts) out.push_back({d.x + impl_->vp.x, d.y + impl_->vp.y, d.w, d.h});
  return out;
}
bool SdlRenderer::redrewAll() const { return impl_->full; }
const engine::DrawFrame& SdlRenderer::lastFrame() const { return impl_->changed ? impl_->drawn : impl_->frame; }
void SdlRenderer::SetOverlayText(std::string text) {
  if (text != impl_->overlay) impl_->force = true;
  impl_->overlay = std::move(text);
}
bool SdlRenderer::picturesBusy() const { return impl_->sprites.busy(); }
void SdlRenderer::FinishPictures() {
  impl_->sprites.Finish();
  impl_->force = true;
}
const SdlRenderer::FrameCost& SdlRenderer::lastCost() const { return impl_->cost; }
void SdlRenderer::SetProfiling(bool on) { impl_->profiling = on; }
SDL_Renderer* SdlRenderer::sdl() const { return impl_->r; }

SdlRenderer::Stats SdlRenderer::stats() const {
  const SpriteCache::Stats ss = impl_->sprites.stats();
  Stats s;
  s.drawCalls = impl_->drawCalls;
  s.spriteTextures = ss.textures;
  s.tileTextures = ss.tileTextures;
  s.rasterisations = ss.rasterisations;
  s.inflations = ss.inflations;
  s.pictureDiskReads = ss.diskReads;
  s.textRenders = impl_->runs.renders();
  s.framesDrawn = impl_->framesDrawn;
  s.bottomsKept = impl_->bottomsKept;
  return s;
}

}  // namespace sdl
