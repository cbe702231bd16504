#pragma once
// Sums of values that come from files: they stop at the ends of int instead of
// wrapping (a star total past 2^31 - 1 stays at the largest int).
#include <algorithm>
#include <cstdint>
#include <limits>

namespace SaturatingMath {

inline int Clamp(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int Add(int a, int b) { return Clamp(static_cast<std::int64_t>(a) + b); }

}  // namespace SaturatingMath
