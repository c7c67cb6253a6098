#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

// The relay's two stall overrides from the environment. Each is read once per process, on its
// first use, and kept.
namespace nuvex::engine::relay {

inline constexpr std::string_view kStallSecsVariable = "VANDU_RELAY_STALL_SECS";
inline constexpr std::string_view kPhoneStallSecsVariable = "VANDU_RELAY_PHONE_STALL_SECS";

// Decimal digits with at most one leading "+", up to 2^64 - 1; none for anything else.
std::optional<std::uint64_t> parse_override(std::string_view text);

// The stall limit of a lease from a variable's text (none: unset): at least 10 s, else 60 s.
std::chrono::seconds stall_limit_from(std::optional<std::string_view> text);
// The phone's own stall time-out from a variable's text: at least 5 s, else 20000 ms.
std::chrono::milliseconds phone_stall_timeout_from(std::optional<std::string_view> text);

// The values of this process.
std::chrono::seconds relay_stall_limit();
std::chrono::milliseconds phone_stall_timeout();

}  // namespace nuvex::engine::relay
