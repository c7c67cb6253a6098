/*
 * Parses decimal text into 64-bit integers; the signed reader takes off a '-', passes the rest to
 * the unsigned one and checks the magnitude it gets back.
 */
#include "nuvex-base/text/decimal.hpp"

#include <limits>

namespace nuvex::text {

std::optional<std::uint64_t> parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so nothing wraps: with value at 1844674407370955161 a digit 5
    // gives exactly the maximum and a 6 is refused.
    if (value > (max - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // parse_decimal would accept this '+', so "-+5" has to be refused here.
  if (negative && !text.empty() && text.front() == '+') return std::nullopt;
  const auto magnitude = parse_decimal(text);
  if (!magnitude) return std::nullopt;
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    if (*magnitude > max + 1) return std::nullopt;
    // 2^63 has no positive int64_t form to negate, so the minimum is returned directly.
    return *magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(*magnitude);
  }
  if (*magnitude > max) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

}  // namespace nuvex::text
