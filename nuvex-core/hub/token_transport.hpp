#pragma once

#include "nuvex-base/url/url.hpp"

namespace nuvex::core::hub {

// Whether a request to this address may carry the hub token: over https, or over plain http only
// to a loopback host (127.0.0.0/8, ::1, localhost), so the token never crosses a network in clear.
// Every road that sends the token asks this.
bool may_carry_token(const url::Url& address);

}  // namespace nuvex::core::hub
