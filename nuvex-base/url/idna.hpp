#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url {

// The URL Standard's "domain to ASCII": UTS #46 processing (non-transitional, CheckBidi and
// CheckJoiners on; with be_strict false, CheckHyphens, UseSTD3ASCIIRules and VerifyDnsLength off),
// then, when not strict, refusing an empty result or one holding a forbidden domain code point.
// When not strict an all-ASCII domain is only lower-cased (its "xn--" labels are not decoded).
// `domain` is UTF-8 text (ill-formed sequences count as U+FFFD, which is refused).
std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain, bool be_strict = false);

}  // namespace nuvex::url
