#pragma once

#include <cstdint>
#include <optional>

#include "nuvex-engine/http/headers/header_map.hpp"
#include "nuvex-engine/records/retry_class.hpp"

namespace nuvex::engine::http {

// The longest wait a server's Retry-After may ask of a download (`records::kMaxRetryAfter`), in seconds.
inline constexpr auto kMaxRetryAfterSeconds = static_cast<std::uint64_t>(records::kMaxRetryAfter.count());

// The first Retry-After value as whole seconds ("120", "+5"), saturated instead of overflowing
// and capped at one hour, so no server can park a job for ever; none for an HTTP date, a sign
// alone, any other character, or a value that is not usable header text.
std::optional<std::uint64_t> capped_retry_after(const HeaderMap& headers);

}  // namespace nuvex::engine::http
