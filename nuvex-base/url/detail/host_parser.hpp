#pragma once

#include <expected>
#include <string_view>

#include "nuvex-base/url/host.hpp"
#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url::detail {

// The host parser: "[...]" as IPv6; for special URLs a domain (percent-decoded, through domain to
// ASCII, then IPv4 when it ends in a number); for other URLs an opaque host.
std::expected<Host, ParseError> parse_host(std::string_view input, bool is_opaque);

}  // namespace nuvex::url::detail
