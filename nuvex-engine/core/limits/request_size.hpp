#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "nuvex-engine/core/limits/config.hpp"

namespace nuvex::engine::core {

// The connection count of a download: the requested count, or the default for 0, clamped to 1 to
// `max_connections`.
std::uint8_t connections_for(const EngineConfig& config, std::uint8_t requested);

struct RequestSizes {
  std::uint64_t initial = 0;
  std::uint64_t largest = 0;
  bool operator==(const RequestSizes&) const = default;
};

// The first and the largest range request of a download. A caller's maximum is clamped to 64 KiB
// to `max_request_size`; the first request is never above the largest.
RequestSizes request_sizes(const EngineConfig& config, std::optional<std::uint64_t> maximum);

// A segment worker's next request size after it moved `moved` bytes in `elapsed`: two seconds'
// worth at the measured rate (truncated, saturating), clamped to [lower, upper]. Nothing moved or
// no time passed keeps `current`. A lower bound above the upper one counts as the upper one.
std::uint64_t adapted_request_size(std::uint64_t current, std::uint64_t moved, std::chrono::nanoseconds elapsed,
                                   std::uint64_t lower, std::uint64_t upper);

}  // namespace nuvex::engine::core
