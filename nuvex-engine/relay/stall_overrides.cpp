/*
 * Derives two time limits from environment variables, with a default when the text is missing,
 * malformed or too small. Parsing and bounds depend only on the text passed in; the environment is
 * read by the last two functions alone, each keeping its result in a function-local static, whose
 * initialisation is thread-safe.
 */
#include "nuvex-engine/relay/stall_overrides.hpp"

#include <cstdlib>
#include <limits>
#include <string>

namespace nuvex::engine::relay {
namespace {

constexpr std::chrono::seconds kDefaultStallLimit{60};
constexpr std::uint64_t kLeastStallSecs = 10;
constexpr std::chrono::milliseconds kDefaultPhoneStall{20000};
constexpr std::uint64_t kLeastPhoneStallSecs = 5;

// The view points into the environment's own storage, so it must be parsed before anything changes
// that variable.
std::optional<std::string_view> variable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value == nullptr ? std::nullopt : std::optional<std::string_view>(value);
}

}  // namespace

std::optional<std::uint64_t> parse_override(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Checked after the sign is removed, so a lone "+" is refused too.
  if (text.empty()) return std::nullopt;
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a digit 5
    // still fits (2^64 - 1), a 6 is refused.
    if (value > (kMost - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::chrono::seconds stall_limit_from(std::optional<std::string_view> text) {
  const auto value = text ? parse_override(*text) : std::nullopt;
  // A value that is too small gives the default, not the minimum: "9" means 60 s, "10" means 10 s.
  if (!value || *value < kLeastStallSecs) return kDefaultStallLimit;
  // Beyond what the clock's durations hold, the limit is never reached anyway.
  constexpr auto kMostSecs = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return std::chrono::seconds(static_cast<std::int64_t>(std::min(*value, kMostSecs)));
}

std::chrono::milliseconds phone_stall_timeout_from(std::optional<std::string_view> text) {
  const auto value = text ? parse_override(*text) : std::nullopt;
  if (!value || *value < kLeastPhoneStallSecs) return kDefaultPhoneStall;
  constexpr auto kMostSecs = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  // Capped before the multiplication, so the milliseconds fit in 64 bits.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(*value, kMostSecs)) * 1000);
}

std::chrono::seconds relay_stall_limit() {
  static const std::chrono::seconds limit = stall_limit_from(variable(kStallSecsVariable));
  return limit;
}

std::chrono::milliseconds phone_stall_timeout() {
  static const std::chrono::milliseconds timeout = phone_stall_timeout_from(variable(kPhoneStallSecsVariable));
  return timeout;
}

}  // namespace nuvex::engine::relay
