#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-engine/http/headers/header_values.hpp"

// Small byte-level helpers of the HTTP source.
namespace nuvex::engine::http::detail {

// Removes Unicode white space (ASCII white space, U+0085, U+00A0, U+1680, U+2000..U+200A,
// U+2028, U+2029, U+202F, U+205F, U+3000) from both ends of UTF-8 text.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);

using http::is_visible_ascii;

// The value may stand in a request header: no byte below 0x20 except tab, and no 0x7F.
bool is_sendable_header_value(std::string_view value);

// RFC 9110 token characters only, at least one.
bool is_header_name(std::string_view name);

std::string ascii_lower(std::string_view text);
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view text, std::string_view prefix);

// Decimal digits with one optional leading '+'; none for an empty text, a lone sign, any other
// character or a value above 2^64 - 1.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// The bytes read as UTF-8, every invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace nuvex::engine::http::detail
