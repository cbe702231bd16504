#pragma once
// 16-bit PCM mono WAV files: a RIFF header with "fmt " and "data" chunks, nothing else
// (no dates or tool names), so equal samples always give equal bytes.
#include <string>

#include "synth.h"

namespace soundtool {

std::string EncodeWav(const Pcm& pcm);

}  // namespace soundtool
