#pragma once
// splitmix64: a small, fast generator whose stream is the same on every
// platform and standard library, for whatever must repeat byte for byte
// (generated levels and sounds, seeded test drags). Header-only, so build
// tools can use it without linking the engine.
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// One splitmix64 step: advances `state` and returns the next number. Also a
// good mixer of a single value's bits.
constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

struct SplitMixRandom {
  std::uint64_t state = 0;

  constexpr std::uint64_t Next() { return SplitMix64(state); }
  // Uniform in [0, 1), from the top 53 bits.
  constexpr double Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  constexpr double Between(double a, double b) { return a + (b - a) * Uniform(); }
  // Uniform in [0, n) for n > 0.
  constexpr int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // Fisher-Yates, from the back.
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[Below(i + 1)]);
  }
};

}  // namespace engine
