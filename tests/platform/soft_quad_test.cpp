// Our own rasteriser of turned pictures (ropes, the result screen's rays):
// its vector loop gives exactly the pixels of its plain loop, for pictures
// with soft edges and translucent texels, every kind of tint, clipped and
// not, over a target that is itself translucent in places.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/src/soft_quad.h"

namespace {

struct Pixels {
  int w, h;
  std::vector<std::uint32_t> px;
  Pixels(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height)) {}
  sdl::PixelSpan Span() { return {px.data(), w, h, w * 4}; }
};

TEST(SoftQuad, TheVectorLoopGivesThePlainLoopsPixels) {
  std::mt19937 random(27);
  const auto byte = [&] { return static_cast<std::uint32_t>(random() % 256); };
  // A picture with clear, opaque and translucent texels, as a rope's or the rays' edges.
  Pixels source(37, 11);
  for (auto& p : source.px) {
    const std::uint32_t kind = random() % 4;
    const std::uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : byte();
    p = a << 24 | byte() << 16 | byte() << 8 | byte();
  }
  const SDL_Color tints[] = {{255, 255, 255, 255}, {255, 255, 255, 211}, {200, 120, 40, 255}, {90, 255, 10, 3}, {0, 0, 0, 128}};
  const SDL_Rect clips[] = {{0, 0, 120, 90}, {17, 9, 50, 31}};
  int drawn = 0;
  for (int shape = 0; shape < 40; ++shape) {
    const float angle = static_cast<float>(shape) * 0.41f, length = 20.0f + static_cast<float>(shape % 9) * 11.3f,
                width = 3.5f + static_cast<float>(shape % 5) * 4.1f;
    const SDL_FPoint o{60.3f + static_cast<float>(shape % 7) - 3, 44.7f - static_cast<float>(shape % 3)};
    const SDL_FPoint along{std::cos(angle) * length, std::sin(angle) * length}, across{-std::sin(angle) * width, std::cos(angle) * width};
    const SDL_FPoint corner[4] = {{o.x - along.x / 2 - across.x / 2, o.y - along.y / 2 - across.y / 2},
                                  {o.x + along.x / 2 - across.x / 2, o.y + along.y / 2 - across.y / 2},
                                  {o.x + along.x / 2 + across.x / 2, o.y + along.y / 2 + across.y / 2},
                                  {o.x - along.x / 2 + across.x / 2, o.y - along.y / 2 + across.y / 2}};
    const SDL_FPoint texel[4] = {{0, 0}, {37, 0}, {37, 11}, {0, 11}};
    for (const SDL_Color& tint : tints)
      for (const SDL_Rect& clip : clips) {
        Pixels plain(120, 90), vector(120, 90);
        for (std::size_t i = 0; i < plain.px.size(); ++i) plain.px[i] = vector.px[i] = (i % 3 ? 0xFF000000u : 0x40000000u) | (byte() << 16) | byte();
        const std::vector<std::uint32_t> before = plain.px;
        ASSERT_TRUE(sdl::DrawTexturedParallelogram(plain.Span(), clip, source.Span(), corner, texel, tint, true));
        ASSERT_TRUE(sdl::DrawTexturedParallelogram(vector.Span(), clip, source.Span(), corner, texel, tint, false));
        ASSERT_EQ(plain.px, vector.px) << "shape " << shape << ", tint alpha " << int(tint.a);
        drawn += plain.px != before;
      }
  }
  EXPECT_GE(drawn, 40 * 5);  // at least every shape in the unclipped target drew something
}

}  // namespace
