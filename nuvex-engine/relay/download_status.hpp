#pragma once

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_state.hpp"

namespace nuvex::engine::relay {

// The reason of a lease the phone handed back.
inline constexpr std::string_view kHandedBackPrefix = "phone handed it back: ";
// The reason of the leases of a download the phone cannot serve, when it sends no message.
inline constexpr std::string_view kRelayStoppedForDownload = "Relay stopped for this download";

// Applies one status report of the phone (its "chunks" and "errors") to the leases, the chunks and
// the disabled downloads. The phone's texts are stored as given. The caller holds the "relay
// state lock".
void relay_download_status(RelayState& state, const json::Value& report, Instant now);

}  // namespace nuvex::engine::relay
