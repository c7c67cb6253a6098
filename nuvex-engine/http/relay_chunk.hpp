#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "nuvex-engine/core/job/relay_handback.hpp"
#include "nuvex-engine/http/fetch_error.hpp"

namespace nuvex::engine::http {

// Gives back a relayed chunk that failed its checks: counts it in `failed_chunks`, hands its
// range back to the relay with `reason`, marks it released (so the job's clean-up does not hand
// it back again) and returns `Internal` with `reason`, class 0.
FetchError reject_relay_chunk(core::RelayedRange& job, core::RelayReleaser& relay,
                              std::atomic<std::uint64_t>& failed_chunks, std::string_view reason);

}  // namespace nuvex::engine::http
