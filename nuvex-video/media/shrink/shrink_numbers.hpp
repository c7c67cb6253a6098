#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nuvex-video/media/probe/ffprobe_values.hpp"

// The number rules of shrink planning and the shrink loops.
namespace nuvex::video::media::shrink {

// Whole numbers come from the probe's sat_u32 and sat_u64 (held to the range, fractions cut,
// NaN 0); rounding is std::round (halves away from zero).

// The long side of a picture whose short side goes from `short_side` to `new_short`:
// 2 × round(long × new_short ÷ short × 0.5), at least 2 (an even number, as x264 needs).
inline std::uint32_t even_long_side(std::uint32_t long_side, std::uint32_t new_short, std::uint32_t short_side) {
  const std::uint32_t half = sat_u32(std::round(static_cast<double>(long_side) * new_short / short_side * 0.5));
  return std::max<std::uint32_t>(2, 2 * std::min<std::uint32_t>(half, 0x7fffffff));
}

// The smallest longer side a picture shrinks to (or the picture's own when that is smaller).
inline constexpr std::uint32_t kMinImageLongSide = 640;

// Below this video rate (kbit/s) a shrink gives up.
inline constexpr double kMinVideoKbps = 150;

// The size that stands for "cannot be measured": too large for any limit.
inline constexpr std::uint64_t kUnmeasuredSize = std::numeric_limits<std::uint64_t>::max();

}  // namespace nuvex::video::media::shrink
