#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "nuvex-base/url/parse_error.hpp"

namespace nuvex::url::detail {

using Ipv6Pieces = std::array<std::uint16_t, 8>;

// Whether the last label (ignoring one trailing empty label) is all digits or a valid "0x" number:
// such a domain must then parse as an IPv4 address.
bool ends_in_a_number(std::string_view domain);

// Up to four dot-separated parts in decimal, octal (leading 0) or hex (0x), the last part filling
// the remaining bytes.
std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input);
std::string serialize_ipv4(std::uint32_t address);

// The text between the brackets.
std::expected<Ipv6Pieces, ParseError> parse_ipv6(std::string_view input);
// Lower-case hex pieces; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const Ipv6Pieces& address);

}  // namespace nuvex::url::detail
