#include "soft_quad.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sdl {

namespace {

// x / 255 for x in 0 .. 255 × 255, rounded.
inline std::uint32_t Div255(std::uint32_t x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

inline const std::uint32_t* Row(const PixelSpan& s, int y) {
  return static_cast<const std::uint32_t*>(
      static_cast<const void*>(static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch));
}

inline std::uint32_t Texel(const PixelSpan& s, int x, int y) { return Row(s, y)[x]; }

inline std::uint32_t TexelOrClear(const PixelSpan& s, int x, int y) {
  return x >= 0 && y >= 0 && x < s.w && y < s.h ? Texel(s, x, y) : 0;
}

// a + (b - a)·f / 256 per channel, rounded down, for f in 0..255: two
// channels at a time with one multiplication (the borrows a negative
// difference leaves in the upper channel cancel when a is added back).
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t arb = a & 0xFF00FFu, aag = (a >> 8) & 0xFF00FFu;
  const std::uint32_t rb = ((((b & 0xFF00FFu) - arb) * f >> 8) + arb) & 0xFF00FFu;
  const std::uint32_t ag = (((((b >> 8) & 0xFF00FFu) - aag) * f >> 8) + aag) & 0xFF00FFu;
  return rb | (ag << 8);
}

// a + (b - a)·k / 256 per channel for k in 0..256 (b itself at 256).
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t k) {
  const std::uint32_t j = 256 - k;
  const std::uint32_t rb = (((a & 0xFF00FFu) * j + (b & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
  const std::uint32_t ag = (((a >> 8) & 0xFF00FFu) * j + ((b >> 8) & 0xFF00FFu) * k) & 0xFF00FF00u;
  return rb | ag;
}

// Where the line value v0 + dv·x lies within [lo, hi]: narrows [x0, x1].
inline void Narrow(double v0, double dv, double lo, double hi, double& x0, double& x1) {
  if (dv == 0) {
    if (v0 < lo || v0 > hi) x1 = x0 - 1;
    return;
  }
  double a = (lo - v0) / dv, b = (hi - v0) / dv;
  if (a > b) std::swap(a, b);
  x0 = std::max(x0, a);
  x1 = std::min(x1, b);
}

#if defined(__SSE2__)
// The same arithmetic four channels at a time, in 16-bit lanes.
struct Lanes {
  // Pixels a and b widened: a in the lower four lanes, b in the upper four.
  static __m128i Two(std::uint32_t a, std::uint32_t b) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b))),
                             _mm_setzero_si128());
  }
  // a + (b - a)·f / 256 per lane, rounded down, as Lerp does; f2 holds 2f
  // (0..510): ((b - a)·128)·(2f) / 65536 keeps every factor within 16 bits.
  static __m128i Lerp(__m128i a, __m128i b, __m128i f2) {
    return _mm_add_epi16(a, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(b, a), 7), f2));
  }
  static __m128i Twice(std::uint32_t f) { return _mm_set1_epi16(static_cast<short>(f << 1)); }
  // x·t / 255 per lane, rounded, as Div255 does (x·t < 65536 for bytes).
  static __m128i Scale(__m128i x, __m128i t) {
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(x, t), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), 8);
  }
};
#endif

// The filtered colour of four texels (t[0] t[1] above t[2] t[3]) at fu, fv,
// tinted, blended over *out: the plain loop's arithmetic, and its vector
// form where the machine has one (the same results to the bit).
inline void BlendTexels(const std::uint32_t t[4], std::uint32_t fu, std::uint32_t fv, const SDL_Color& tint, bool coloured, bool faded,
                        std::uint32_t* out, [[maybe_unused]] bool plain) {
#if defined(__SSE2__)
  if (!plain) {
    const __m128i rows = Lanes::Lerp(Lanes::Two(t[0], t[2]), Lanes::Two(t[1], t[3]), Lanes::Twice(fu));
    __m128i c = Lanes::Lerp(rows, _mm_unpackhi_epi64(rows, rows), Lanes::Twice(fv));
    // Channels b, g, r, a in the lower lanes; a tint of 255 leaves a channel as it is.
    if (coloured || faded)
      c = Lanes::Scale(c, _mm_setr_epi16(static_cast<short>(coloured ? tint.b : 255), static_cast<short>(coloured ? tint.g : 255),
                                         static_cast<short>(coloured ? tint.r : 255), static_cast<short>(faded ? tint.a : 255), 0, 0, 0, 0));
    const auto sa = static_cast<std::uint32_t>(_mm_extract_epi16(c, 3));
    if (sa == 0) return;
    c = _mm_or_si128(c, _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 0));  // opaque: the blend makes the alpha
    if (sa < 255) c = Lanes::Lerp(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(*out)), _mm_setzero_si128()), c, Lanes::Twice(sa));
    *out = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    return;
  }
#endif
  std::uint32_t c = Lerp(Lerp(t[0], t[1], fu), Lerp(t[2], t[3], fu), fv);
  std::uint32_t sa = c >> 24;
  if (coloured)
    c = (Div255(((c >> 16) & 0xFF) * tint.r) << 16) | (Div255(((c >> 8) & 0xFF) * tint.g) << 8) | Div255((c & 0xFF) * tint.b);
  if (faded) sa = Div255(sa * tint.a);
  if (sa == 0) return;
  if (sa == 255) {
    *out = c | 0xFF000000u;
    return;
  }
  // c over the target at opacity sa: with c's alpha byte at 255 the result's
  // alpha is sa + the target's alpha × (1 - sa).
  *out = Lerp(*out, c | 0xFF000000u, sa);
}

}  // namespace

bool DrawTexturedParallelogram(const PixelSpan& target, const SDL_Rect& clip, const PixelSpan& source,
                               const SDL_FPoint corner[4], const SDL_FPoint texel[4], SDL_Color tint, bool plain) {
  const auto off = [](SDL_FPoint a, SDL_FPoint b, SDL_FPoint c, SDL_FPoint d) {
    return std::max(std::fabs(a.x + c.x - b.x - d.x), std::fabs(a.y + c.y - b.y - d.y));
  };
  if (off(corner[0], corner[1], corner[2], corner[3]) > 0.5f || off(texel[0], texel[1], texel[2], texel[3]) > 0.5f)
    return false;
  if (!target.pixels || !source.pixels || source.w <= 0 || source.h <= 0 || tint.a == 0) return true;
  // p = corner[0] + a·e1 + b·e2, with a, b in 0..1 inside.
  const double e1x = corner[1].x - corner[0].x, e1y = corner[1].y - corner[0].y;
  const double e2x = corner[3].x - corner[0].x, e2y = corner[3].y - corner[0].y;
  const double det = e1x * e2y - e1y * e2x;
  if (std::fabs(det) < 1e-6) return true;
  // Half a pixel beyond each edge, where the bilinear filter fades the
  // picture's border into the transparent outside.
  const double marginA = 0.5 * std::hypot(e2x, e2y) / std::fabs(det);
  const double marginB = 0.5 * std::hypot(e1x, e1y) / std::fabs(det);
  // a and b per pixel centre: a = aRow + ax·x, b = bRow + bx·x.
  const double ax = e2y / det, ay = -e2x / det;
  const double bx = -e1y / det, by = e1x / det;
  const double tu1 = texel[1].x - texel[0].x, tv1 = texel[1].y - texel[0].y;
  const double tu2 = texel[3].x - texel[0].x, tv2 = texel[3].y - texel[0].y;
  // Texel coordinates per x step, in 16.16 fixed point (texel centres at i + 0.5).
  const double ux = ax * tu1 + bx * tu2, vx = ax * tv1 + bx * tv2;
  const auto dU = static_cast<std::int32_t>(std::lround(ux * 65536.0));
  const auto dV = static_cast<std::int32_t>(std::lround(vx * 65536.0));

  SDL_Rect box{0, 0, target.w, target.h};
  if (!SDL_IntersectRect(&box, &clip, &box)) return true;
  const int ymin = std::max(box.y, static_cast<int>(std::floor(std::min({corner[0].y, corner[1].y, corner[2].y, corner[3].y}) - 1)));
  const int ymax = std::min(box.y + box.h - 1, static_cast<int>(std::ceil(std::max({corner[0].y, corner[1].y, corner[2].y, corner[3].y}) + 1)));

  const bool coloured = tint.r != 255 || tint.g != 255 || tint.b != 255, faded = tint.a != 255;
  const int lastU = source.w - 1, lastV = source.h - 1;

  for (int y = ymin; y <= ymax; ++y) {
    const double yc = y + 0.5 - corner[0].y;
    const double aRow = ay * yc - ax * corner[0].x, bRow = by * yc - bx * corner[0].x;
    double x0 = box.x + 0.5, x1 = box.x + box.w - 0.5;  // pixel centres
    Narrow(aRow, ax, -marginA, 1 + marginA, x0, x1);
    Narrow(bRow, bx, -marginB, 1 + marginB, x0, x1);
    const int first = static_cast<int>(std::ceil(x0 - 0.5)), last = static_cast<int>(std::floor(x1 - 0.5));
    if (first > last) continue;
    const double xc = first + 0.5;
    const double a = aRow + ax * xc, b = bRow + bx * xc;
    const double u = texel[0].x + a * tu1 + b * tu2 - 0.5, v = texel[0].y + a * tv1 + b * tv2 - 0.5;
    auto U = static_cast<std::int32_t>(std::lround(u * 65536.0));
    auto V = static_cast<std::int32_t>(std::lround(v * 65536.0));
    auto* row = static_cast<std::uint32_t*>(
        static_cast<void*>(static_cast<std::uint8_t*>(target.pixels) + static_cast<std::ptrdiff_t>(y) * target.pitch));
    for (int x = first; x <= last; ++x, U += dU, V += dV) {
      const int iu = U >> 16, iv = V >> 16;  // arithmetic shifts: -1 just left of or above the picture
      const std::uint32_t fu = (static_cast<std::uint32_t>(U) >> 8) & 0xFF, fv = (static_cast<std::uint32_t>(V) >> 8) & 0xFF;
      std::uint32_t t[4];
      if (iu >= 0 && iv >= 0 && iu < lastU && iv < lastV) {
        const std::uint32_t* r0 = Row(source, iv) + iu;
        const std::uint32_t* r1 = Row(source, iv + 1) + iu;
        t[0] = r0[0], t[1] = r0[1], t[2] = r1[0], t[3] = r1[1];
      } else {
        t[0] = TexelOrClear(source, iu, iv), t[1] = TexelOrClear(source, iu + 1, iv);
        t[2] = TexelOrClear(source, iu, iv + 1), t[3] = TexelOrClear(source, iu + 1, iv + 1);
      }
      if (((t[0] | t[1] | t[2] | t[3]) >> 24) == 0) continue;  // all clear
      BlendTexels(t, fu, fv, tint, coloured, faded, &row[x], plain);
    }
  }
  return true;
}

void BlendCopy(const PixelSpan& target, const SDL_Rect& clip, const PixelSpan& source, const SDL_Rect& from, int x, int y,
               SDL_Color tint) {
  SDL_Rect box{0, 0, target.w, target.h}, dst{x, y, from.w, from.h};
  if (!target.pixels || !source.pixels || tint.a == 0 || !SDL_IntersectRect(&box, &clip, &box) ||
      !SDL_IntersectRect(&dst, &box, &dst))
    return;
  const bool coloured = tint.r != 255 || tint.g != 255 || tint.b != 255;
  const int sx = from.x + dst.x - x, sy = from.y + dst.y - y;
  if (sx < 0 || sy < 0 || sx + dst.w > source.w || sy + dst.h > source.h) return;
  for (int row = 0; row < dst.h; ++row) {
    const std::uint32_t* in = Row(source, sy + row) + sx;
    auto* out = static_cast<std::uint32_t*>(
                    static_cast<void*>(static_cast<std::uint8_t*>(target.pixels) + static_cast<std::ptrdiff_t>(dst.y + row) * target.pitch)) +
                dst.x;
    if (coloured) {
      for (int i = 0; i < dst.w; ++i) {
        std::uint32_t c = in[i];
        const std::uint32_t sa = Div255((c >> 24) * tint.a);
        c = (Div255(((c >> 16) & 0xFF) * tint.r) << 16) | (Div255(((c >> 8) & 0xFF) * tint.g) << 8) | Div255((c & 0xFF) * tint.b);
        out[i] = Mix(out[i], c | 0xFF000000u, sa + (sa >> 7));
      }
    } else {
      // No branches: the compiler turns this loop into vector code.
      for (int i = 0; i < dst.w; ++i) {
        const std::uint32_t c = in[i], sa = Div255((c >> 24) * tint.a);
        out[i] = Mix(out[i], c | 0xFF000000u, sa + (sa >> 7));
      }
    }
  }
}

}  // namespace sdl
