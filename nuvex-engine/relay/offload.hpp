#pragma once

#include <cstdint>
#include <string_view>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_state.hpp"

// How much of a download the phone is offered, over a locked `RelayState`. `fresh_status` is the
// active phone's status while it is fresh, else null.
namespace nuvex::engine::relay {

inline constexpr std::uint64_t kLeastChunk = 8388608;     // 8 MiB
inline constexpr std::uint64_t kLargestChunk = 201326592; // 192 MiB
inline constexpr std::uint64_t kMostRelayWorkers = 3;

// The next chunk's size in bytes, a multiple of 64 KiB; 0 when the phone gets nothing now.
std::uint64_t chunk_size_for(const RelayState& state, std::string_view download_id, const json::Value* fresh_status);

// How many relay workers the download should keep (0 to 3) while `running` run, once a usable
// phone exists.
std::uint64_t offload_target(const RelayState& state, std::string_view download_id, std::uint64_t running,
                             const json::Value* fresh_status);

}  // namespace nuvex::engine::relay
