#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "nuvex-base/json/value.hpp"
#include "nuvex-engine/relay/relay_state.hpp"

namespace nuvex::engine::relay {

// The active phone's last status while it is fresh: received less than `fresh` before `now`, or
// at an instant after `now`. None without an active phone, without a status, or when stale.
std::optional<json::Value> fresh_phone_status(const RelayState& state, Instant now, std::chrono::milliseconds fresh);

// The text at network -> independence of the active phone's last status, whatever its age;
// "unknown" when any step is missing or the value is no text.
std::string phone_independence(const RelayState& state);

// Whether a status says the phone is ready: `ready` is the JSON boolean true.
bool status_ready(const json::Value& status);

}  // namespace nuvex::engine::relay
