#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/http/headers/header_map.hpp"

namespace nuvex::engine::http {

// The longest wait a server's Retry-After may ask of a download: one hour.
inline constexpr std::uint64_t kMaxRetryAfterSeconds = 3600;

// The first Retry-After value as whole seconds ("120", "+5"), saturated instead of overflowing
// and capped at one hour, so no server can park a job for ever; none for an HTTP date, a sign
// alone, any other character, or a value that is not usable header text.
std::optional<std::uint64_t> capped_retry_after(const HeaderMap& headers);

}  // namespace nuvex::engine::http
