#pragma once

#include <cstdint>

#include "nuvex-core/settings/settings.hpp"

namespace nuvex::core::manager::core {

// The rate every download shares, in bytes per second: `downloads.speedLimit` while the limiter is
// on, else 0 (no limit). The engine's global limiter and both torrent directions take it.
inline std::uint64_t global_rate(const settings::Settings& settings) {
  return settings.downloads.speed_limiter_enabled ? settings.downloads.speed_limit : 0;
}

}  // namespace nuvex::core::manager::core
