#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::text {

// A decimal floating-point number filling the whole text (an optional leading "+" or "-", an
// exponent, "inf", "infinity" and "nan" in any case), read without regard to the locale; a value
// beyond the range is infinite. None otherwise (white space included).
std::optional<double> parse_float(std::string_view text);

// A float as an unsigned 64-bit count: the fraction cut toward zero, below zero and NaN 0, at or
// beyond 2^64 the largest count.
std::uint64_t saturating_u64(double value);

}  // namespace nuvex::text
