#pragma once
// Our own drawing of a textured parallelogram into 32-bit pixels, for the
// software renderer. SDL's software renderer draws a turned picture as two
// triangles, each through a temporary surface the size of its bounding box
// (a turned square costs about twice its area, a long thin rope far more),
// samples the nearest texel, and resamples a picture that overflows the
// target through another temporary of the whole picture. Here every pixel
// whose centre lies within half a pixel of the parallelogram is visited
// once, sampled bilinearly (the picture's edges fade over that half pixel)
// and blended over the target straight away.
#include <SDL.h>

#include <cstdint>

namespace sdl {

struct PixelSpan {
  void* pixels = nullptr;  // 32-bit pixels, alpha in the top byte (ARGB8888 or XRGB8888)
  int w = 0, h = 0;
  int pitch = 0;  // bytes from one row to the next
};

// Blends the parallelogram with corners `corner` (target pixels, y down, in
// order around it: corner[0] + corner[2] == corner[1] + corner[3]) over
// `target` within `clip`; corner[i] shows the picture at `texel[i]` (texel
// units of `source`, an ARGB8888 picture with straight alpha). `tint`
// multiplies the colour and the opacity, as SDL's colour and alpha mods do.
// False, with nothing drawn, when the corners do not form a parallelogram.
// Each pixel is filtered and blended four channels at a time where the
// machine has vector instructions (SSE2), else one channel pair at a time;
// both give the same pixels, and `plain` asks for the second (tests).
bool DrawTexturedParallelogram(const PixelSpan& target, const SDL_Rect& clip, const PixelSpan& source,
                               const SDL_FPoint corner[4], const SDL_FPoint texel[4], SDL_Color tint, bool plain = false);

// Blends `source` pixel for pixel over `target` with the source rectangle
// `from` landing at (x, y), within `clip`, tinted by `tint`. For the faded
// and tinted copies SDL's software renderer does through its generic
// blitter (a full-screen picture fading out cost 3.9 ms there).
void BlendCopy(const PixelSpan& target, const SDL_Rect& clip, const PixelSpan& source, const SDL_Rect& from, int x, int y,
               SDL_Color tint);

}  // namespace sdl
