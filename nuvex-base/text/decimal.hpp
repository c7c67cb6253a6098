#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::text {

// Decimal digits with one optional leading '+'; none for an empty text, a lone sign, any other
// character or a value above 2^64 - 1.
std::optional<std::uint64_t> parse_decimal(std::string_view text);

// The same with an optional leading '+' or '-', within the range of a signed 64-bit number.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

}  // namespace nuvex::text
