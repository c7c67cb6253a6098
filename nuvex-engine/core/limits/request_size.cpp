/*
 * Derives connection counts and range request sizes from the configuration and the measured speed,
 * ordering the bounds before each clamp because std::clamp is undefined when the lower bound
 * exceeds the upper.
 */
#include "nuvex-engine/core/limits/request_size.hpp"

#include <algorithm>
#include <limits>

namespace nuvex::engine::core {

std::uint8_t connections_for(const EngineConfig& config, std::uint8_t requested) {
  const std::uint8_t wanted = requested == 0 ? config.default_connections : requested;
  return std::clamp<std::uint8_t>(wanted, 1, std::max<std::uint8_t>(config.max_connections, 1));
}

RequestSizes request_sizes(const EngineConfig& config, std::optional<std::uint64_t> maximum) {
  std::uint64_t cap = config.max_request_size;
  if (maximum) cap = std::clamp(*maximum, std::min(kLeastRequestSize, config.max_request_size), config.max_request_size);
  return {std::min(config.initial_request_size, cap), cap};
}

std::uint64_t adapted_request_size(std::uint64_t current, std::uint64_t moved, std::chrono::nanoseconds elapsed,
                                   std::uint64_t lower, std::uint64_t upper) {
  if (moved == 0 || elapsed.count() <= 0) return current;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  // 3,000,000 bytes in 1.5 s are 2,000,000 B/s, which asks for 4,000,000 bytes before clamping.
  const double wanted = 2.0 * static_cast<double>(moved) / seconds;
  // Converting a double of 2^64 or more to uint64_t is undefined, so such values saturate instead.
  // UINT64_MAX has no exact double, hence the bound one above it.
  constexpr double kLimit = 18446744073709551616.0;  // 2^64
  const std::uint64_t size =
      wanted >= kLimit ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(wanted);
  return std::clamp(size, std::min(lower, upper), upper);
}

}  // namespace nuvex::engine::core
