/*
 * Builds a WAV file in memory, the header fields first in their fixed order and then the samples,
 * with two helpers that put the low byte first whatever the byte order of the machine.
 */
#include "wav.h"

#include <cstdint>

namespace soundtool {

namespace {

void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string EncodeWav(const Pcm& pcm) {
  const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
  const auto rate = static_cast<std::uint32_t>(pcm.sampleRate);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // Counts everything after this field: 100 samples give 236.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);        // chunk size
  Put16(out, 1);         // PCM
  Put16(out, 1);         // mono
  Put32(out, rate);
  Put32(out, rate * 2);  // bytes per second
  Put16(out, 2);         // bytes per frame
  Put16(out, 16);        // bits per sample
  out += "data";
  Put32(out, dataBytes);
  // The cast keeps the bit pattern, so -1 is written as FF FF.
  for (std::int16_t s : pcm.samples) Put16(out, static_cast<std::uint16_t>(s));
  return out;
}

}  // namespace soundtool
