#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nuvex-video/choices/stream_measures.hpp"

// The number rules of shrink planning and the shrink loops.
namespace nuvex::video::media::shrink {

// Held to 0 ... 4294967295, then the fraction dropped; NaN gives 0.
inline std::uint32_t to_u32(double value) {
  if (!(value > 0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint32_t>(value);
}

// 0 for negative values (and NaN), the largest value at or above 2^64, else the fraction dropped.
inline std::uint64_t to_u64(double value) { return choices::saturating_bytes(value); }

// The nearest whole number, halves away from zero.
inline double round_half_away(double value) { return std::round(value); }

// The long side of a picture whose short side goes from `short_side` to `new_short`:
// 2 × round(long × new_short ÷ short × 0.5), at least 2 (an even number, as x264 needs).
inline std::uint32_t even_long_side(std::uint32_t long_side, std::uint32_t new_short, std::uint32_t short_side) {
  const std::uint32_t half = to_u32(round_half_away(static_cast<double>(long_side) * new_short / short_side * 0.5));
  return std::max<std::uint32_t>(2, 2 * std::min<std::uint32_t>(half, 0x7fffffff));
}

// Below this video rate (kbit/s) a shrink gives up.
inline constexpr double kMinVideoKbps = 150;

// The size that stands for "cannot be measured": too large for any limit.
inline constexpr std::uint64_t kUnmeasuredSize = std::numeric_limits<std::uint64_t>::max();

}  // namespace nuvex::video::media::shrink
