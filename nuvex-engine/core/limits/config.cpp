/*
 * Brings a configuration into range on a copy, moving values to the nearest bound rather than
 * rejecting them; settings without a bound, such as the timeouts, pass through.
 */
#include "nuvex-engine/core/limits/config.hpp"

#include <algorithm>

namespace nuvex::engine::core {

namespace {

constexpr std::uint8_t kMostConnections = 64;
constexpr std::uint64_t kLeastSplit = 16'384;
constexpr std::uint64_t kLeastBlock = 16'384;
constexpr std::uint64_t kMostBlock = 67'108'864;
constexpr std::uint64_t kLeastBudget = 4'194'304;
constexpr std::uint64_t kMostBudget = 1'073'741'824;

}  // namespace

EngineConfig EngineConfig::normalized() const {
  EngineConfig c = *this;
  // The order matters: the dependent bounds use the already bounded values.
  c.max_connections = std::clamp<std::uint8_t>(c.max_connections, 1, kMostConnections);
  // With a maximum of 10, a default of 32 becomes 10. A maximum of 0 has already become 1, so
  // clamp's lower bound cannot exceed its upper one.
  c.default_connections = std::clamp<std::uint8_t>(c.default_connections, 1, c.max_connections);
  c.start_connections = std::clamp<std::uint8_t>(c.start_connections, 1, c.max_connections);
  c.min_split_size = std::max(c.min_split_size, kLeastSplit);
  c.initial_request_size = std::max(c.initial_request_size, kLeastRequestSize);
  // Raised, never lowered: an initial size of 32 MiB lifts a 16 MiB maximum to 32 MiB.
  c.max_request_size = std::max(c.max_request_size, c.initial_request_size);
  c.write_block_size = std::clamp(c.write_block_size, kLeastBlock, kMostBlock);
  c.write_buffer_budget = std::clamp(c.write_buffer_budget, kLeastBudget, kMostBudget);
  if (c.part_suffix.empty()) c.part_suffix = kDefaultPartSuffix;
  return c;
}

}  // namespace nuvex::engine::core
