#pragma once

#include <chrono>

#include "nuvex-engine/relay/relay_state.hpp"

namespace nuvex::engine::relay {

// Measures the PC's and the phone's rates of every unfinished download, the PC's total speed and
// the USB rate, at most once every `interval`; the caller holds the "relay state lock".
void sample_speeds(RelayState& state, Instant now, std::chrono::milliseconds interval);

}  // namespace nuvex::engine::relay
