#pragma once
// Turns a clip recipe into 16-bit samples.
//
// Everything runs in double precision with a fixed order of operations and our
// own noise generator, so a recipe always gives the same samples. Music is
// rendered on a ring: note tails that pass the end come back in at the start,
// so the loop has no seam.
#include <cstdint>
#include <vector>

#include "recipe.h"

namespace soundtool {

struct Pcm {
  int sampleRate = 22050;
  std::vector<std::int16_t> samples;  // mono
};

// The clip's voices summed at their recipe gains, before any scaling.
std::vector<double> Mix(const Clip& clip);

// Renders the clip and scales it so that its peak sits at clip.peakDb.
// Throws RecipeError if the recipe renders silence.
Pcm Render(const Clip& clip);

struct Levels {
  double peakDb = -300;  // dBFS of the largest sample
  double rmsDb = -300;   // dBFS of the root mean square
};
Levels Measure(const Pcm& pcm);

}  // namespace soundtool
