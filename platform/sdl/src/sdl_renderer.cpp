#include "platform/sdl/sdl_renderer.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/object/game_object.h"
#include "engine/object/scene.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/render/draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sprite_cache.h"
#include "text_cache.h"

namespace sdl {

using engine::Affine;
using engine::Rect;
using engine::Vec2;

namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color ToSdl(const engine::Color& c, float alpha) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}

bool AxisAligned(const Affine& m) {
  return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d > 0;
}

// The part of `full` an image shows at its fill amount, for linear fills.
Rect LinearFill(const Rect& full, engine::Image::FillMethod method, int origin, float f) {
  Rect r = full;
  if (method == engine::Image::FillMethod::Horizontal) {
    r.width = full.width * f;
    if (origin == 1) r.x = full.x + full.width - r.width;  // from the right
  } else {
    r.height = full.height * f;
    if (origin == 1) r.y = full.y + full.height - r.height;  // from the top
  }
  return r;
}

}  // namespace

struct SdlRenderer::Impl {
  Impl(SDL_Renderer* renderer, Options options)
      : r(renderer),
        o(std::move(options)),
        fonts(o.font, o.boldFont),
        sprites(renderer, o.spriteCacheBytes),
        texts(renderer, fonts, o.textCacheEntries, o.textCacheBytes) {}

  SDL_Renderer* r;
  Options o;
  Viewport vp{0, 0, 720, 1280};
  FontSet fonts;
  SpriteCache sprites;
  TextCache texts;
  std::vector<engine::DrawItem> items;
  std::vector<SDL_Vertex> verts;
  std::vector<int> indices;
  std::string overlay;
  std::size_t drawCalls = 0;
  bool clipOn = false;
  SDL_Rect clipRect{};

  SDL_FPoint ToTarget(Vec2 world) const { return {world.x, static_cast<float>(vp.h) - world.y}; }

  void Render(engine::Scene& scene);
  bool ApplyClip(const engine::DrawItem& item);
  void DrawImage(const engine::Image& img, float alpha);
  void DrawText(const engine::Text& text, float alpha);
  void DrawFigure(const engine::SkeletonAnimation& figure, float alpha);
  void DrawOverlay();
  // Draws the local rectangle `part` of `full` mapped by `m`, with the texture
  // coordinates that `part` has within `full`.
  void Quad(SDL_Texture* tex, const Rect& part, const Rect& full, const Affine& m, SDL_Color c, bool snap = false);
  void RadialFill(SDL_Texture* tex, const Rect& full, const Affine& m, SDL_Color c, float fill, int origin,
                  bool clockwise);
  void Geometry(SDL_Texture* tex);
  SDL_Vertex Vertex(Vec2 local, const Rect& full, const Affine& m, SDL_Color c) const {
    SDL_Vertex v;
    v.position = ToTarget(m.Apply(local));
    v.color = c;
    v.tex_coord = {full.width != 0 ? (local.x - full.x) / full.width : 0,
                   full.height != 0 ? 1.0f - (local.y - full.y) / full.height : 0};
    return v;
  }
};

void SdlRenderer::Impl::Render(engine::Scene& scene) {
  drawCalls = 0;
  SDL_RenderSetViewport(r, nullptr);
  SDL_RenderSetClipRect(r, nullptr);
  clipOn = false;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(r, o.bars.r, o.bars.g, o.bars.b, o.bars.a);
  SDL_RenderClear(r);
  const SDL_Rect area{vp.x, vp.y, vp.w, vp.h};
  SDL_SetRenderDrawColor(r, o.background.r, o.background.g, o.background.b, o.background.a);
  SDL_RenderFillRect(r, &area);
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
  SDL_RenderSetViewport(r, &area);

  engine::BuildDrawList(scene, items);
  for (const engine::DrawItem& item : items) {
    if (item.alpha <= 0) continue;
    engine::GameObject& obj = *item.object;
    bool clipReady = false;
    for (std::size_t i = 0; i < obj.componentCount(); ++i) {
      auto* b = dynamic_cast<engine::Behaviour*>(obj.GetComponentAt(i));
      if (!b || !b->isActiveAndEnabled()) continue;
      auto* img = dynamic_cast<engine::Image*>(b);
      auto* text = img ? nullptr : dynamic_cast<engine::Text*>(b);
      auto* figure = img || text ? nullptr : dynamic_cast<engine::SkeletonAnimation*>(b);
      if (!img && !text && !figure) continue;
      if (!clipReady) {
        if (!ApplyClip(item)) break;
        clipReady = true;
      }
      if (img)
        DrawImage(*img, item.alpha);
      else if (text)
        DrawText(*text, item.alpha);
      else
        DrawFigure(*figure, item.alpha);
    }
  }
  if (clipOn) SDL_RenderSetClipRect(r, nullptr);
  clipOn = false;
  if (!overlay.empty()) DrawOverlay();
  SDL_RenderSetViewport(r, nullptr);
}

bool SdlRenderer::Impl::ApplyClip(const engine::DrawItem& item) {
  if (!item.clipped) {
    if (clipOn) SDL_RenderSetClipRect(r, nullptr);
    clipOn = false;
    return true;
  }
  const float x0 = std::floor(item.clip.x), x1 = std::ceil(item.clip.x + item.clip.width);
  const float top = std::floor(static_cast<float>(vp.h) - (item.clip.y + item.clip.height));
  const float bottom = std::ceil(static_cast<float>(vp.h) - item.clip.y);
  const SDL_Rect cr{static_cast<int>(x0), static_cast<int>(top), static_cast<int>(x1 - x0),
                    static_cast<int>(bottom - top)};
  if (cr.w <= 0 || cr.h <= 0 || item.clip.width <= 0 || item.clip.height <= 0) return false;
  if (!clipOn || cr.x != clipRect.x || cr.y != clipRect.y || cr.w != clipRect.w || cr.h != clipRect.h) {
    SDL_RenderSetClipRect(r, &cr);
    clipRect = cr;
    clipOn = true;
  }
  return true;
}

void SdlRenderer::Impl::DrawImage(const engine::Image& img, float alpha) {
  const SDL_Color c = ToSdl(img.color, alpha);
  if (c.a == 0) return;
  const auto& t = img.transform();
  Rect full = t.rect();
  const Affine m = t.LocalToWorld();
  SDL_Texture* tex = nullptr;
  if (img.sprite) {
    const Vec2 natural = img.sprite->size();
    if (img.preserveAspect && natural.x > 0 && natural.y > 0 && full.width > 0 && full.height > 0) {
      // Fit the sprite's shape inside the rectangle, centred.
      const float k = std::min(full.width / natural.x, full.height / natural.y);
      const Vec2 centre = full.center();
      full = Rect{centre.x - natural.x * k / 2, centre.y - natural.y * k / 2, natural.x * k, natural.y * k};
    }
    const Vec2 ex = m.ApplyVector({full.width, 0}), ey = m.ApplyVector({0, full.height});
    tex = sprites.Get(*img.sprite, ex.Length(), ey.Length());
    if (!tex) return;  // logged once by the cache
  }
  if (img.imageType == engine::Image::Type::Filled) {
    const float f = img.fillAmount();
    if (f <= 0) return;
    if (img.fillMethod == engine::Image::FillMethod::Radial360) {
      RadialFill(tex, full, m, c, f, img.fillOrigin, img.fillClockwise);
      return;
    }
    Quad(tex, LinearFill(full, img.fillMethod, img.fillOrigin, f), full, m, c);
    return;
  }
  Quad(tex, full, full, m, c);
}

void SdlRenderer::Impl::DrawText(const engine::Text& text, float alpha) {
  if (text.text.empty()) return;
  const SDL_Color c = ToSdl(text.color, alpha);
  if (c.a == 0) return;
  const auto& t = text.transform();
  const Rect rc = t.rect();
  const Affine m = t.LocalToWorld();
  const Vec2 s = m.ScaleFactors();
  if (s.x <= 0 || s.y <= 0) return;
  const int align = static_cast<int>(text.alignment);
  const int col = align % 3, row = align / 3;
  TextRequest req;
  req.text = text.text;
  req.fontSize = text.fontSize;
  req.scale = s.y;
  req.bold = text.bold;
  req.richText = text.richText;
  req.wrapWidth = std::max(1, static_cast<int>(std::lround(rc.width * s.x)));
  req.alignColumn = col;
  const TextTexture& tt = texts.Get(req);
  if (!tt.texture) return;
  const float lw = static_cast<float>(tt.w) / s.x, lh = static_cast<float>(tt.h) / s.y;
  const float lx = rc.x + (rc.width - lw) * static_cast<float>(col) / 2.0f;
  const float ly = row == 0 ? rc.y + rc.height - lh : row == 1 ? rc.y + (rc.height - lh) / 2 : rc.y;
  const Rect block{lx, ly, lw, lh};
  for (std::size_t i = 0; i < text.gameObject().componentCount(); ++i) {
    auto* outline = dynamic_cast<engine::Outline*>(text.gameObject().GetComponentAt(i));
    if (!outline || !outline->isActiveAndEnabled()) continue;
    SDL_Color oc = ToSdl(outline->effectColor, alpha * text.color.a);
    if (oc.a == 0) continue;
    const Vec2 d = outline->effectDistance;
    for (Vec2 off : {Vec2{d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}}) {
      const Rect moved{block.x + off.x, block.y + off.y, block.width, block.height};
      Quad(tt.texture, moved, moved, m, oc, true);
    }
  }
  Quad(tt.texture, block, block, m, c, true);
}

void SdlRenderer::Impl::DrawFigure(const engine::SkeletonAnimation& figure, float alpha) {
  const std::shared_ptr<engine::Sprite> sprite = figure.sprite();
  if (!sprite) return;
  const SDL_Color c = ToSdl(engine::Color::White(), alpha);
  if (c.a == 0) return;
  const auto& t = figure.transform();
  const Rect full = t.rect();
  // The pose moves the sprite off its rest placement: an offset in fractions
  // of the rectangle, then a turn and a scale about the pivot.
  const engine::FigurePose& pose = figure.pose();
  const Affine m = t.LocalToWorld() *
                   Affine::Translate({pose.offset.x * full.width, pose.offset.y * full.height}) *
                   Affine::RotateDegrees(pose.rotation) * Affine::Scale(pose.scale);
  const Vec2 ex = m.ApplyVector({full.width, 0}), ey = m.ApplyVector({0, full.height});
  SDL_Texture* tex = sprites.Get(*sprite, ex.Length(), ey.Length());
  if (!tex) return;
  Quad(tex, full, full, m, c);
}

void SdlRenderer::Impl::DrawOverlay() {
  TextRequest req;
  req.text = overlay;
  req.fontSize = 20;
  req.scale = 1;
  req.bold = true;
  req.richText = false;
  req.alignColumn = 0;
  const TextTexture& tt = texts.Get(req);
  if (!tt.texture) return;
  const SDL_FRect back{4, 4, static_cast<float>(tt.w + 8), static_cast<float>(tt.h + 4)};
  SDL_SetRenderDrawColor(r, 0, 0, 0, 160);
  SDL_RenderFillRectF(r, &back);
  SDL_SetTextureColorMod(tt.texture, 255, 255, 0);
  SDL_SetTextureAlphaMod(tt.texture, 255);
  const SDL_FRect dst{8, 6, static_cast<float>(tt.w), static_cast<float>(tt.h)};
  SDL_RenderCopyF(r, tt.texture, nullptr, &dst);
  drawCalls += 2;
}

void SdlRenderer::Impl::Quad(SDL_Texture* tex, const Rect& part, const Rect& full, const Affine& m, SDL_Color c,
                             bool snap) {
  if (part.width <= 0 || part.height <= 0) return;
  ++drawCalls;
  if (AxisAligned(m)) {
    // Plain copies and fills: the fast path of every renderer.
    float x0 = m.a * part.x + m.tx, x1 = m.a * (part.x + part.width) + m.tx;
    float y0 = m.d * part.y + m.ty, y1 = m.d * (part.y + part.height) + m.ty;
    if (snap) {
      const float w = x1 - x0, h = y1 - y0;
      x0 = std::round(x0);
      y0 = std::round(y0);
      x1 = x0 + std::round(w);
      y1 = y0 + std::round(h);
    }
    const SDL_FRect dst{x0, static_cast<float>(vp.h) - y1, x1 - x0, y1 - y0};
    if (!tex) {
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
      SDL_RenderFillRectF(r, &dst);
      return;
    }
    int tw = 0, th = 0;
    SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th);
    const float u0 = (part.x - full.x) / full.width, u1 = (part.x + part.width - full.x) / full.width;
    const float v0 = 1 - (part.y + part.height - full.y) / full.height, v1 = 1 - (part.y - full.y) / full.height;
    const int sx0 = static_cast<int>(std::lround(u0 * static_cast<float>(tw)));
    const int sx1 = static_cast<int>(std::lround(u1 * static_cast<float>(tw)));
    const int sy0 = static_cast<int>(std::lround(v0 * static_cast<float>(th)));
    const int sy1 = static_cast<int>(std::lround(v1 * static_cast<float>(th)));
    if (sx1 <= sx0 || sy1 <= sy0) return;
    const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(tex, c.a);
    SDL_RenderCopyF(r, tex, &src, &dst);
    return;
  }
  verts.clear();
  indices.clear();
  verts.push_back(Vertex({part.x, part.y}, full, m, c));
  verts.push_back(Vertex({part.x, part.y + part.height}, full, m, c));
  verts.push_back(Vertex({part.x + part.width, part.y + part.height}, full, m, c));
  verts.push_back(Vertex({part.x + part.width, part.y}, full, m, c));
  indices.assign({0, 1, 2, 0, 2, 3});
  Geometry(tex);
}

void SdlRenderer::Impl::RadialFill(SDL_Texture* tex, const Rect& full, const Affine& m, SDL_Color c, float fill,
                                   int origin, bool clockwise) {
  if (full.width <= 0 || full.height <= 0) return;
  ++drawCalls;
  // A fan from the centre: the slice starts at the origin side and sweeps
  // fill × 360 degrees; its rim follows the rectangle's edges, with the
  // corners the sweep passes as extra rim points so no corner is cut.
  const Vec2 centre = full.center();
  const float hw = full.width / 2, hh = full.height / 2;
  static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
  const float start = kStart[std::clamp(origin, 0, 3)];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = fill * 360.0f;
  const float corner = std::atan2(hh, hw) * engine::kRad2Deg;
  std::array<float, 16> ts{};
  std::size_t n = 0;
  ts[n++] = 0;
  for (float ca : {corner, 180 - corner, 180 + corner, 360 - corner})
    for (int k = -1; k <= 2; ++k) {
      const float t = (ca + 360.0f * static_cast<float>(k) - start) * dir;
      if (t > 1e-4f && t < sweep - 1e-4f && n < ts.size() - 1) ts[n++] = t;
    }
  std::sort(ts.begin(), ts.begin() + static_cast<long>(n));
  ts[n++] = sweep;
  verts.clear();
  indices.clear();
  verts.push_back(Vertex(centre, full, m, c));
  for (std::size_t i = 0; i < n; ++i) {
    const float a = (start + dir * ts[i]) * engine::kDeg2Rad;
    const float dx = std::cos(a), dy = std::sin(a);
    const float sx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
    const float sy = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
    const float k = std::min(sx, sy);
    verts.push_back(Vertex({centre.x + dx * k, centre.y + dy * k}, full, m, c));
    if (i > 0) {
      indices.push_back(0);
      indices.push_back(static_cast<int>(i));
      indices.push_back(static_cast<int>(i + 1));
    }
  }
  Geometry(tex);
}

void SdlRenderer::Impl::Geometry(SDL_Texture* tex) {
  if (tex) {
    // Vertex colours carry the tint here.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  }
  SDL_RenderGeometry(r, tex, verts.data(), static_cast<int>(verts.size()), indices.data(),
                     static_cast<int>(indices.size()));
}

// --- public -----------------------------------------------------------------

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : SdlRenderer(renderer, Options{}) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Options options) {
  if (TTF_Init() != 0) engine::Log::Error(std::string("SDL_ttf: ") + TTF_GetError());
  impl_ = std::make_unique<Impl>(renderer, std::move(options));
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) == 0) impl_->vp = ComputeViewport(w, h);
}

SdlRenderer::~SdlRenderer() {
  impl_.reset();  // textures and fonts go before the font engine
  TTF_Quit();
}

void SdlRenderer::SetViewport(const Viewport& viewport) { impl_->vp = viewport; }
const Viewport& SdlRenderer::viewport() const { return impl_->vp; }
void SdlRenderer::Render(engine::Scene& scene) { impl_->Render(scene); }
void SdlRenderer::SetOverlayText(std::string text) { impl_->overlay = std::move(text); }
SDL_Renderer* SdlRenderer::sdl() const { return impl_->r; }

SdlRenderer::Stats SdlRenderer::stats() const {
  Stats s;
  s.drawCalls = impl_->drawCalls;
  s.spriteTextures = impl_->sprites.count();
  s.spriteBytes = impl_->sprites.bytes();
  s.textTextures = impl_->texts.count();
  s.textRenders = impl_->texts.renders();
  return s;
}

}  // namespace sdl
