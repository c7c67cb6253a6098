#include "nuvex-engine/http/retry_wait.hpp"

#include <algorithm>
#include <string_view>

#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::http {

std::optional<std::uint64_t> capped_retry_after(const HeaderMap& headers) {
  const auto text = header_value_text(headers, "retry-after");
  if (!text) return std::nullopt;
  std::string_view digits = *text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t seconds = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Once past the cap the value is the cap whatever follows; this also keeps it from wrapping.
    if (seconds < kMaxRetryAfterSeconds) seconds = seconds * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return std::min(seconds, kMaxRetryAfterSeconds);
}

}  // namespace nuvex::engine::http
