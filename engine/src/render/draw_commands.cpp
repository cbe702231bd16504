/*
 * Turns the draw items, in their order, into a flat list of commands with the vertices, clip
 * rectangles and text runs they use. BuildDrawCommands empties the frame and passes each item to
 * one Builder, which puts the object's drawn components in order, sets the clip and emits
 * pictures, text and skeleton figures. Commands point into the frame's shared arrays by index, so
 * a command's vertices have to be pushed after its Begin and before the next one. Big upright
 * vector pictures are cut into tiles, of which those just outside the view are only listed.
 */
#include "engine/render/draw_commands.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/anim/skeleton_animation.h"
#include "engine/object/game_object.h"
#include "engine/render/sprite_uses.h"
#include "engine/res/resources.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// Values outside 0 to 1 are clamped first, then rounded to the nearest step: 0.5 gives 127.5 and
// so 128, and 1.7 gives 255.
std::uint8_t ToChannel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// True for a transform that only moves and scales by positive factors. Mirrored or half-turned
// ones fail on the sign of a or d, so callers may take the mapped lower-left corner as the lower
// left on screen too. The tolerance absorbs rounding from multiplied matrices.
bool Upright(const Affine& m) { return std::fabs(m.b) < 1e-5f && std::fabs(m.c) < 1e-5f && m.a > 0 && m.d > 0; }

// The part of `full` an image shows at its fill amount, for linear fills.
Rect LinearFill(const Rect& full, Image::FillMethod method, int origin, float f) {
  // With x 10, width 200 and f 0.25 the width becomes 50; x stays 10, or becomes 160 for origin 1.
  // Each method other than Horizontal is treated as vertical here, so radial fills must not come
  // this way.
  Rect r = full;
  if (method == Image::FillMethod::Horizontal) {
    r.width = full.width * f;
    if (origin == 1) r.x = full.x + full.width - r.width;  // from the right
  } else {
    r.height = full.height * f;
    if (origin == 1) r.y = full.y + full.height - r.height;  // from the top
  }
  return r;
}

// The comparisons are strict: rectangles that merely share an edge do not overlap, so a tile
// ending exactly at the screen's edge is not drawn.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Rectangles that do not meet give a width or height of 0, never a negative one; DrawTiles tests
// for that.
Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Serves one frame. It keeps references to the frame and the tiling, so both must outlive it, and
// clip_ carries the current item's clip from Clip to each Begin.
class Builder {
 public:
  Builder(FontMetrics* metrics, TextLayoutCache* layouts, DrawFrame& out, const Tiling& tiling)
      : metrics_(metrics), layouts_(layouts), out_(out), tiling_(tiling) {}

  void Item(const DrawItem& item) {
    if (item.alpha <= 0) return;
    GameObject& o = *item.object;
    // The object's drawn components in their order (rarely more than one).
    std::array<std::pair<const Component*, int>, 4> drawn{};
    std::size_t n = 0;
    // The number picks the draw method in the switch below. Inactive components are passed over,
    // and the array holds at most four.
    auto note = [&](const Component& c, int kind) {
      const Behaviour* b = const_cast<Component&>(c).AsBehaviour();
      if (b && b->isActiveAndEnabled() && n < drawn.size()) drawn[n++] = {&c, kind};
    };
    o.ForEachComponent<Image>([&](Image*, Component& c) { note(c, 0); });
    o.ForEachComponent<Text>([&](Text*, Component& c) { note(c, 1); });
    o.ForEachComponent<SkeletonAnimation>([&](SkeletonAnimation*, Component& c) { note(c, 2); });
    if (n == 0) return;
    if (n > 1) {
      // A component's place in the object's list, which is the drawing order wanted.
      auto index = [&](const Component* c) {
        for (std::size_t i = 0; i < o.componentCount(); ++i)
          if (o.GetComponentAt(i) == c) return i;
        return o.componentCount();
      };
      // Insertion sort, needed because the components were noted by type. A Text at place 1 and an
      // Image at place 2 were noted as Image, Text; 1 < 2 swaps them.
      for (std::size_t i = 1; i < n; ++i)
        for (std::size_t k = i; k > 0 && index(drawn[k].first) < index(drawn[k - 1].first); --k)
          std::swap(drawn[k], drawn[k - 1]);
    }
    // Comes after the check for drawn components, so an item with nothing to draw adds no clip,
    // and before drawing, because Begin copies clip_ into each command.
    if (!Clip(item)) return;
    for (std::size_t i = 0; i < n; ++i) {
      switch (drawn[i].second) {
        case 0: DrawImage(static_cast<const Image&>(*drawn[i].first), item.alpha); break;
        case 1: DrawText(static_cast<const Text&>(*drawn[i].first), item.alpha); break;
        default: DrawFigure(static_cast<const SkeletonAnimation&>(*drawn[i].first), item.alpha); break;
      }
    }
  }

 private:
  // False means the clip is empty and the item can be skipped whole. Otherwise clip_ is 0 for no
  // clip, or the clip's index plus one.
  bool Clip(const DrawItem& item) {
    if (!item.clipped) {
      clip_ = 0;
      return true;
    }
    if (item.clip.width <= 0 || item.clip.height <= 0) return false;
    // Only the last clip is compared, so neighbouring items with the same clip share an entry,
    // while clips A, B, A give three.
    if (out_.clips.empty() || !(out_.clips.back() == item.clip)) out_.clips.push_back(item.clip);
    clip_ = static_cast<std::uint16_t>(std::min<std::size_t>(out_.clips.size(), 0xFFFF));
    return true;
  }

  // The reference points into the commands vector and may dangle after the next Begin, so a
  // command is filled in before another is begun. The caller sets vertexCount.
  DrawCommand& Begin(DrawCommand::Kind kind, Rgba8 color) {
    DrawCommand& c = out_.commands.emplace_back();
    c.kind = kind;
    c.color = color;
    c.clip = clip_;
    c.firstVertex = static_cast<std::uint32_t>(out_.vertices.size());
    return c;
  }

  // Local y runs up and the texture's v runs down, hence the 1 - ...: the top edge gets v 0, the
  // bottom edge 1. An empty side gives 0 instead of a division by zero.
  static DrawVertex Vertex(Vec2 local, const Rect& full, const Affine& m) {
    return {m.Apply(local), {full.width != 0 ? (local.x - full.x) / full.width : 0,
                             full.height != 0 ? 1.0f - (local.y - full.y) / full.height : 0}};
  }

  // The local rectangle `part` of `full` mapped by `m`, with the texture
  // coordinates `part` has within `full`.
  void Quad(DrawCommand& c, const Rect& part, const Rect& full, const Affine& m) {
    c.upright = Upright(m);
    // Corners go lower left, upper left, upper right, lower right, the same order as in DrawTiles
    // and Runs.
    out_.vertices.push_back(Vertex({part.x, part.y}, full, m));
    out_.vertices.push_back(Vertex({part.x, part.y + part.height}, full, m));
    out_.vertices.push_back(Vertex({part.x + part.width, part.y + part.height}, full, m));
    out_.vertices.push_back(Vertex({part.x + part.width, part.y}, full, m));
    c.vertexCount = 4;
  }

  // A square filled to 0.25 clockwise from the bottom has start -90, dir -1 and sweep 90. Its rim
  // points lie at 0, 45 and 90 degrees of sweep: the middle of the bottom edge, the lower-left
  // corner and the middle of the left edge. With the centre that makes 4 vertices.
  void RadialFill(DrawCommand& c, const Rect& full, const Affine& m, float fill, int origin, bool clockwise) {
    // A fan from the centre: the slice starts at the origin side and sweeps
    // fill × 360 degrees; its rim follows the rectangle's edges, with the
    // corners the sweep passes as extra rim points so no corner is cut.
    const Vec2 centre = full.center();
    const float hw = full.width / 2, hh = full.height / 2;
    static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = fill * 360.0f;
    // The angle of the upper-right corner seen from the centre; the other three mirror it. For 200
    // by 100 it is about 26.6 degrees, not 45.
    const float corner = std::atan2(hh, hw) * kRad2Deg;
    std::array<float, 16> ts{};
    std::size_t n = 0;
    ts[n++] = 0;
    for (float ca : {corner, 180 - corner, 180 + corner, 360 - corner})
      for (int k = -1; k <= 2; ++k) {
        // How far into the sweep the corner lies; trying several whole turns (k) finds it for each
        // start and direction. Corners practically at either end are left out, as the ends are rim
        // points already, and one slot stays free for the sweep's end.
        const float t = (ca + 360.0f * static_cast<float>(k) - start) * dir;
        if (t > 1e-4f && t < sweep - 1e-4f && n < ts.size() - 1) ts[n++] = t;
      }
    // Corners were found by their own angle, not by sweep; unsorted, the fan would fold over
    // itself.
    std::sort(ts.begin(), ts.begin() + static_cast<long>(n));
    ts[n++] = sweep;
    c.fan = true;
    out_.vertices.push_back(Vertex(centre, full, m));
    for (std::size_t i = 0; i < n; ++i) {
      const float a = (start + dir * ts[i]) * kDeg2Rad;
      const float dx = std::cos(a), dy = std::sin(a);
      // Distances along the ray to the vertical and the horizontal edge; the nearer one is where
      // it leaves the rectangle. With hw 100 and hh 50 at 45 degrees they are 141.4 and 70.7,
      // giving the rim point (50, 50). A ray parallel to an edge gets a huge distance, so the
      // other wins.
      const float sx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
      const float sy = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
      const float k = std::min(sx, sy);
      out_.vertices.push_back(Vertex({centre.x + dx * k, centre.y + dy * k}, full, m));
    }
    c.vertexCount = static_cast<std::uint32_t>(n + 1);
  }

  void DrawImage(const Image& img, float alpha) {
    const Rgba8 color = Rgba8::From(img.color, alpha);
    if (color.a == 0) return;
    const auto& t = img.transform();
    Rect full = t.rect();
    const Affine m = t.LocalToWorld();
    const Sprite* sprite = img.sprite.get();
    float pw = 0, ph = 0;
    if (sprite) {
      // The rectangle is fitted before the pixel size is taken, so pw and ph describe the picture
      // as drawn. Without a sprite both stay 0 and the image becomes a plain fill.
      if (img.preserveAspect) full = FitAspect(full, sprite->size());
      const Vec2 px = DrawnPixels(m, {full.width, full.height});
      pw = px.x;
      ph = px.y;
    }
    if (full.width <= 0 || full.height <= 0) return;
    // DrawTiles works from two opposite corners only, which needs an upright transform, and it
    // draws whole pictures, so filled images take the way below.
    if (sprite && sprite->isVector() && img.imageType == Image::Type::Simple && Upright(m) &&
        DrawnInTiles({pw, ph}, tiling_)) {
      DrawTiles(sprite, full, m, color, pw, ph);
      return;
    }
    Rect part = full;
    const bool radial = img.imageType == Image::Type::Filled && img.fillMethod == Image::FillMethod::Radial360;
    if (img.imageType == Image::Type::Filled) {
      const float f = img.fillAmount();
      // Left before Begin, which would already have added a command to the frame.
      if (f <= 0) return;
      if (!radial) part = LinearFill(full, img.fillMethod, img.fillOrigin, f);
      if (part.width <= 0 || part.height <= 0) return;
    }
    DrawCommand& c = Begin(sprite ? DrawCommand::Kind::Sprite : DrawCommand::Kind::Fill, color);
    c.sprite = sprite;
    c.pixelW = pw;
    c.pixelH = ph;
    if (radial)
      RadialFill(c, full, m, img.fillAmount(), img.fillOrigin, img.fillClockwise);
    else
      Quad(c, part, full, m);
  }

  // A big upright picture in tiles of the picture's pixels at its drawn
  // size: those on the screen (inside the item's clip) are drawn, each a
  // quad whose texture coordinates span its tile; those within the margin
  // are only noted, to be kept ready. A picture drawn within a pixel of its
  // size sits on whole pixels, so that its tiles meet without a seam.
  void DrawTiles(const Sprite* sprite, const Rect& full, const Affine& m, Rgba8 color, float pw, float ph) {
    // Picture pixels count from the upper left with y down, while the screen's y runs up, so rows
    // are placed by subtracting from top. sx and sy are the screen size of one picture pixel; for
    // a width of 2000.4 drawn as 2000 pixels, sx becomes 1 and left is rounded.
    const int w = std::max(1, static_cast<int>(std::lround(pw))), h = std::max(1, static_cast<int>(std::lround(ph)));
    const Vec2 lo = m.Apply({full.x, full.y}), hi = m.Apply({full.x + full.width, full.y + full.height});
    float left = lo.x, top = hi.y;
    float sx = (hi.x - lo.x) / static_cast<float>(w), sy = (hi.y - lo.y) / static_cast<float>(h);
    if (std::fabs(hi.x - lo.x - static_cast<float>(w)) <= 1) sx = 1, left = std::round(left);
    if (std::fabs(hi.y - lo.y - static_cast<float>(h)) <= 1) sy = 1, top = std::round(top);
    Rect view{0, 0, tiling_.screen.x, tiling_.screen.y};
    if (clip_ > 0) view = Intersect(view, out_.clips[clip_ - 1]);
    const float margin = static_cast<float>(tiling_.margin);
    // The screen grown by the margin on each side, not cut by the clip: a tile on the screen but
    // outside the clip is noted as near too.
    const Rect near{-margin, -margin, tiling_.screen.x + 2 * margin, tiling_.screen.y + 2 * margin};
    const int tw = std::max(1, tiling_.tileW), th = std::max(1, tiling_.tileH);
    for (int y = 0; y < h; y += th)
      for (int x = 0; x < w; x += tw) {
        // The last column and row take what is left: a width of 2500 in tiles of 1024 gives 1024,
        // 1024 and 452.
        const PictureTile t{x, y, std::min(tw, w - x), std::min(th, h - y)};
        const float x0 = left + static_cast<float>(t.x) * sx, x1 = left + static_cast<float>(t.x + t.w) * sx;
        const float y1 = top - static_cast<float>(t.y) * sy, y0 = top - static_cast<float>(t.y + t.h) * sy;
        const Rect box{x0, y0, x1 - x0, y1 - y0};
        if (view.width > 0 && view.height > 0 && Overlap(box, view)) {
          DrawCommand& c = Begin(DrawCommand::Kind::Sprite, color);
          c.sprite = sprite;
          // The size of the whole picture, not of the tile; the tile says which part of it is
          // meant.
          c.pixelW = static_cast<float>(w);
          c.pixelH = static_cast<float>(h);
          c.tile = t;
          c.upright = true;
          out_.vertices.push_back({{x0, y0}, {0, 1}});
          out_.vertices.push_back({{x0, y1}, {0, 0}});
          out_.vertices.push_back({{x1, y1}, {1, 0}});
          out_.vertices.push_back({{x1, y0}, {1, 1}});
          c.vertexCount = 4;
        } else if (Overlap(box, near)) {
          out_.nearTiles.push_back({sprite, static_cast<float>(w), static_cast<float>(h), t});
        }
      }
  }

  void DrawText(const Text& text, float alpha) {
    if (text.text.empty() || !metrics_) return;
    const Rgba8 color = Rgba8::From(text.color, alpha);
    if (color.a == 0) return;
    const auto& t = text.transform();
    const Rect rc = t.rect();
    const Affine m = t.LocalToWorld();
    const Vec2 s = m.ScaleFactors();
    // The layout is in pixels and is divided by these factors below to get local units.
    if (s.x <= 0 || s.y <= 0) return;
    const int align = static_cast<int>(text.alignment);
    // The alignment counts row by row from the upper left: 5 is column 2, row 1, so right and
    // middle.
    const int col = align % 3, row = align / 3;
    const TextLayoutRequest req = TextRequest(text, m);
    TextBlock local;
    // Without a cache the block lives in `local`, declared outside the expression so that the
    // reference stays valid to the end of the method.
    const TextBlock& block = layouts_ ? layouts_->Get(req, *metrics_) : (local = LayoutText(req, *metrics_));
    if (block.pieces.empty()) return;
    // The block in the rectangle by the alignment, in local units.
    const float lw = static_cast<float>(block.width) / s.x, lh = static_cast<float>(block.height) / s.y;
    // The column takes 0, half or all of the free width: a block of 80 in a rectangle of 200 moves
    // by 0, 60 or 120.
    const float lx = rc.x + (rc.width - lw) * static_cast<float>(col) / 2.0f;
    const float ly = row == 0 ? rc.y + rc.height - lh : row == 1 ? rc.y + (rc.height - lh) / 2 : rc.y;
    // The block's runs are added once; an outline's copies and the text draw them.
    std::uint32_t firstRun = kNoRun;
    // Outlines are emitted before the text, so that the text is drawn over them.
    text.gameObject().ForEachComponent<Outline>([&](Outline* outline, Component&) {
      if (!outline->isActiveAndEnabled()) return;
      // The text's own alpha counts too, so the outline fades with it: effect alpha 0.5, text 0.8
      // and item 0.5 give 0.2, or 51 of 255.
      const Rgba8 oc = Rgba8::From(outline->effectColor, alpha * text.color.a);
      if (oc.a == 0) return;
      const Vec2 d = outline->effectDistance;
      for (Vec2 off : {Vec2{d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}})
        Runs(block, {lx + off.x, ly + off.y}, lw, lh, m, oc, firstRun);
    });
    Runs(block, {lx, ly}, lw, lh, m, color, firstRun);
  }

  static constexpr std::uint32_t kNoRun = 0xFFFFFFFFu;

  // Every piece of a block whose lower-left corner sits at `at` (local units).
  // `firstRun`: where the block's runs start in the frame; the first call adds
  // them (one per piece) and sets it, later calls for the same block reuse them.
  void Runs(const TextBlock& block, Vec2 at, float lw, float lh, const Affine& m, Rgba8 color, std::uint32_t& firstRun) {
    const bool upright = Upright(m);
    // Upright text sits on whole pixels: the block's upper-left corner is
    // rounded and the pieces keep their whole-pixel offsets from it.
    Vec2 topLeft = m.Apply({at.x, at.y + lh});
    if (upright) topLeft = {std::round(topLeft.x), std::round(topLeft.y)};
    // The steps on screen for one layout pixel right and up. Upright text takes exactly one screen
    // pixel, which keeps the glyphs sharp; otherwise the transform turns and skews the steps.
    const Vec2 sx = upright ? Vec2{1, 0} : m.ApplyVector({lw / static_cast<float>(block.width), 0});
    const Vec2 sy = upright ? Vec2{0, 1} : m.ApplyVector({0, lh / static_cast<float>(block.height)});
    const bool fresh = firstRun == kNoRun;
    if (fresh) firstRun = static_cast<std::uint32_t>(out_.runs.size());
    for (std::size_t i = 0; i < block.pieces.size(); ++i) {
      const TextPiece& p = block.pieces[i];
      if (fresh) {
        const std::string_view chars = block.PieceText(p);
        TextRun run;
        // Taken before the append, so it is where this piece's characters will start in the
        // frame's shared text.
        run.offset = static_cast<std::uint32_t>(out_.text.size());
        run.length = static_cast<std::uint32_t>(chars.size());
        run.pixelSize = p.pixelSize;
        run.bold = p.bold;
        out_.text.append(chars);
        out_.runs.push_back(run);
      }
      DrawCommand& c = Begin(DrawCommand::Kind::Text, color);
      // Run i belongs to piece i in each pass. A block of 3 pieces with one outline gives 15
      // commands but only 3 runs.
      c.run = firstRun + static_cast<std::uint32_t>(i);
      c.upright = upright;
      c.pixelW = static_cast<float>(p.width);
      c.pixelH = static_cast<float>(p.height);
      const float x0 = static_cast<float>(p.x), x1 = static_cast<float>(p.x + p.width);
      const float y0 = static_cast<float>(p.y + p.height), y1 = static_cast<float>(p.y);  // down from the top
      auto at2 = [&](float x, float ydown) { return topLeft + sx * x - sy * ydown; };
      out_.vertices.push_back({at2(x0, y0), {0, 1}});
      out_.vertices.push_back({at2(x0, y1), {0, 0}});
      out_.vertices.push_back({at2(x1, y1), {1, 0}});
      out_.vertices.push_back({at2(x1, y0), {1, 1}});
      c.vertexCount = 4;
    }
  }

  void DrawFigure(const SkeletonAnimation& figure, float alpha) {
    const std::shared_ptr<Sprite> sprite = figure.sprite();
    if (!sprite) return;
    // White leaves the sprite's colours as they are; only the item's alpha applies.
    const Rgba8 color = Rgba8::From(Color::White(), alpha);
    if (color.a == 0) return;
    const auto& t = figure.transform();
    const Rect full = t.rect();
    if (full.width <= 0 || full.height <= 0) return;
    // The pose moves the sprite off its rest placement: an offset in fractions
    // of the rectangle, then a turn and a scale about the pivot.
    const FigurePose& pose = figure.pose();
    // The rightmost factor acts first: scale, turn, offset, then the object's own transform. The
    // offset is therefore not turned by the pose; 0.1 of a width of 200 moves it 20 local units.
    const Affine m = t.LocalToWorld() * Affine::Translate({pose.offset.x * full.width, pose.offset.y * full.height}) *
                     Affine::RotateDegrees(pose.rotation) * Affine::Scale(pose.scale);
    DrawCommand& c = Begin(DrawCommand::Kind::Sprite, color);
    c.sprite = sprite.get();
    const Vec2 px = DrawnPixels(m, {full.width, full.height});
    c.pixelW = px.x;
    c.pixelH = px.y;
    Quad(c, full, full, m);
  }

  FontMetrics* metrics_;
  TextLayoutCache* layouts_;
  DrawFrame& out_;
  const Tiling& tiling_;
  // Index into the frame's clips plus one; 0 means unclipped.
  std::uint16_t clip_ = 0;
};

}  // namespace

// Alpha goes into the a channel only; the colour channels are not multiplied by it.
Rgba8 Rgba8::From(const Color& c, float alpha) { return {ToChannel(c.r), ToChannel(c.g), ToChannel(c.b), ToChannel(c.a * alpha)}; }

// True when the picture exceeds the screen by more than a tile on at least one axis: with a screen
// 1920 wide and tiles of 512, from above 2432 pixels. A tiling without a screen or tile size turns
// tiles off.
bool DrawnInTiles(Vec2 pixels, const Tiling& tiling) {
  if (!(tiling.screen.x > 0) || !(tiling.screen.y > 0) || tiling.tileW <= 0 || tiling.tileH <= 0) return false;
  return pixels.x > tiling.screen.x + static_cast<float>(tiling.tileW) ||
         pixels.y > tiling.screen.y + static_cast<float>(tiling.tileH);
}

// Row by row from the upper left, cut exactly as DrawTiles cuts, so the tiles of both match. 1000
// by 600 in tiles of 512 gives four, the last at (512, 512) with size 488 by 88.
std::vector<PictureTile> TilesOf(int w, int h, const Tiling& tiling) {
  std::vector<PictureTile> out;
  const int tw = tiling.tileW, th = tiling.tileH;
  if (w <= 0 || h <= 0 || tw <= 0 || th <= 0) return out;
  for (int y = 0; y < h; y += th)
    for (int x = 0; x < w; x += tw) out.push_back({x, y, std::min(tw, w - x), std::min(th, h - y)});
  return out;
}

// Everything is emptied together, since commands hold indices into the other arrays. The vectors
// keep their capacity, so a reused frame rarely allocates.
void DrawFrame::Clear() {
  commands.clear();
  nearTiles.clear();
  vertices.clear();
  clips.clear();
  runs.clear();
  text.clear();
}

void BuildDrawCommands(const std::vector<DrawItem>& items, FontMetrics* metrics, TextLayoutCache* layouts,
                       DrawFrame& out, const Tiling& tiling) {
  out.Clear();
  Builder b(metrics, layouts, out, tiling);
  for (const DrawItem& item : items) b.Item(item);
}

}  // namespace engine
