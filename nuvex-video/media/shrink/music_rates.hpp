#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "nuvex-video/media/shrink/shrink_numbers.hpp"

namespace nuvex::video::media::shrink {

// The range of a music shrink's rate, kbit/s.
inline constexpr std::uint32_t kMinMusicKbps = 32;
inline constexpr std::uint32_t kMaxMusicKbps = 320;

// The mp3 rates of a shrink, largest first.
inline constexpr std::array<std::uint32_t, 14> kMp3Ladder{320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32};

// The largest step not above `kbps`; 32 below them all.
constexpr std::uint32_t mp3_ladder_step(double kbps) {
  for (const std::uint32_t step : kMp3Ladder)
    if (step <= kbps) return step;
  return kMp3Ladder.back();
}

// An aac rate: `kbps` rounded down and kept within 32 to 320.
inline std::uint32_t aac_rate(double kbps) { return std::clamp(sat_u32(std::floor(kbps)), kMinMusicKbps, kMaxMusicKbps); }

}  // namespace nuvex::video::media::shrink
