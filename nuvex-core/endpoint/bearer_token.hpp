#pragma once

#include <utility>  // before Boost.Asio/Beast (1.74 misses it with GCC 12)

#include <boost/beast/http/fields.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-core/endpoint/ipc_state.hpp"

namespace nuvex::core::endpoint {

// The first value of the named header (names compare without regard to case) when every byte of
// it is visible ASCII (0x20 to 0x7E) or a tab; none when the header is absent or holds any other
// byte.
std::optional<std::string> header_text(const boost::beast::http::fields& headers, std::string_view name);

// Whether the request carries the endpoint's token: "Authorization" read by `header_text`,
// beginning with exactly "Bearer " (capital B, one space), the rest trimmed of spaces and tabs and
// equal to the token. The bytes are compared in constant time over the whole length, so a wrong
// token's timing does not tell where it first differs.
bool check_bearer_token(const IpcState& state, const boost::beast::http::fields& headers);

}  // namespace nuvex::core::endpoint
