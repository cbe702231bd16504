#pragma once
// The frame as plain draw commands: what the engine decided to draw, in
// order, for a platform renderer to rasterise and nothing more. Images become
// textured or plain quads (with the part a fill shows, or a fan for a radial
// fill), texts become runs of one font size placed in whole pixels (laid out
// through the platform's FontMetrics), figures become their sprite in their
// pose. Because the commands are plain data, what is drawn (fills and text
// placement included) can be checked headless, and two frames can be
// compared: a frame equal to the last presented one need not be drawn again.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/text_layout.h"

namespace engine {

class Sprite;

struct Rgba8 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Rgba8&) const = default;
  // A colour times an opacity, each channel rounded to 0..255.
  static Rgba8 From(const Color& c, float alpha = 1);
};

// Screen pixels (y up, origin at the lower-left corner of the game screen)
// and texture coordinates (v down: 0 at the top of the picture).
struct DrawVertex {
  Vec2 position;
  Vec2 uv;
  bool operator==(const DrawVertex&) const = default;
};

struct TextRun {
  std::uint32_t offset = 0, length = 0;  // into DrawFrame::text
  int pixelSize = 0;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

// A part of a picture drawn at pixelW × pixelH: pixels of the picture at
// that size (whole pixels), counted from its upper-left corner. A picture far
// bigger than the screen (a map's wide background) is drawn as tiles, so that
// only the tiles on the screen, and a margin of them around it, need to be
// held as textures; w == 0 is the whole picture.
struct PictureTile {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  bool whole() const { return w == 0; }
  bool operator==(const PictureTile&) const = default;
};

// When and how big pictures are drawn in tiles. Tiles are narrow columns
// by default: wide pictures scroll sideways, and what a column of a screen's
// height holds is what a scroll brings in.
struct Tiling {
  Vec2 screen{0, 0};  // the screen in pixels; zero: nothing is tiled
  int tileW = 256, tileH = 1024;  // a tile in the picture's pixels (the last row and column keep what is left)
  int margin = 128;   // pixels around the screen whose tiles are kept ready, not drawn
  bool operator==(const Tiling&) const = default;
};

// Whether a picture drawn upright at `pixels` is drawn in tiles: when it
// exceeds the screen by more than a tile in either direction.
bool DrawnInTiles(Vec2 pixels, const Tiling& tiling);
// The tiles of a picture of w × h pixels, row by row from the upper-left.
std::vector<PictureTile> TilesOf(int w, int h, const Tiling& tiling);

struct DrawCommand {
  enum class Kind : std::uint8_t {
    Fill,    // a plain colour
    Sprite,  // a sprite's picture; `sprite`, `pixelW` × `pixelH` the size it is drawn at
    Text,    // a run of text, `run` into DrawFrame::runs, drawn white and tinted
  };
  Kind kind = Kind::Fill;
  // Quads are four vertices: lower-left, upper-left, upper-right, lower-right.
  // An upright quad (no rotation or mirroring) is flagged for the fast path.
  // A fan is a centre then its rim, triangles (0, i, i + 1).
  bool fan = false;
  bool upright = false;
  std::uint16_t clip = 0;  // 0: none, else DrawFrame::clips[clip - 1]
  Rgba8 color;
  const Sprite* sprite = nullptr;
  std::uint32_t run = 0;
  float pixelW = 0, pixelH = 0;
  PictureTile tile;  // a sprite drawn in tiles: this command's tile (its quad's uv span the tile)
  std::uint32_t firstVertex = 0, vertexCount = 0;
  bool operator==(const DrawCommand&) const = default;
};

// A tile of a picture that is not on the screen but near it (within the
// tiling's margin): kept ready so that a scroll finds it made.
struct NearTile {
  const Sprite* sprite = nullptr;
  float pixelW = 0, pixelH = 0;
  PictureTile tile;
  bool operator==(const NearTile&) const = default;
};

struct DrawFrame {
  std::vector<DrawCommand> commands;
  std::vector<NearTile> nearTiles;
  std::vector<DrawVertex> vertices;
  std::vector<Rect> clips;  // screen pixels
  std::vector<TextRun> runs;
  std::string text;         // the characters of every run

  void Clear();
  std::string_view RunText(const TextRun& r) const { return std::string_view(text).substr(r.offset, r.length); }
  const DrawVertex* Vertices(const DrawCommand& c) const { return vertices.data() + c.firstVertex; }
  bool operator==(const DrawFrame&) const = default;
};

// Builds the frame's commands from a draw list. Texts need metrics (none: no
// text is drawn) and are laid out through `layouts` when given. With a
// tiling whose screen is set, big upright pictures are drawn in tiles: only
// those on the screen (and inside their clip) become commands, those within
// the margin go to `nearTiles`.
void BuildDrawCommands(const std::vector<DrawItem>& items, FontMetrics* metrics, TextLayoutCache* layouts,
                       DrawFrame& out, const Tiling& tiling = {});

}  // namespace engine
