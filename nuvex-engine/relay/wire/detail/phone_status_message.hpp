#pragma once

#include <string_view>

#include "nuvex-engine/relay/relay_state.hpp"

namespace nuvex::engine::relay::wire::detail {

// The phone's sealed status `sealed` from `from`: accepted only when the active phone is `from`,
// it opens under the control key with the status associated data, its plaintext is a JSON object
// and its "seq" is an unsigned integer above the last accepted one. Then it becomes the phone's
// last report (arrived `now`) and is applied to the downloads. The caller holds the "relay state
// lock". True when accepted.
bool accept_phone_status(RelayState& state, std::string_view own_id, std::string_view from, std::string_view sealed,
                         Instant now);

}  // namespace nuvex::engine::relay::wire::detail
