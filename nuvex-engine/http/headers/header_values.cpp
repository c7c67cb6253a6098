/*
 * Extracts usable values from response headers, each reader giving none instead of an error when
 * the value does not qualify. A repeated header counts by its first appearance alone.
 */
#include "nuvex-engine/http/headers/header_values.hpp"

#include <limits>

#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http {

bool is_visible_ascii(std::string_view value) {
  for (const char ch : value) {
    // Plain `char` may be signed; without the cast, bytes from 0x80 up could turn negative.
    const auto b = static_cast<unsigned char>(ch);
    if (b != '\t' && (b < 0x20 || b > 0x7E)) return false;
  }
  return true;
}

std::optional<std::string> header_value_text(const HeaderMap& headers, std::string_view name) {
  const std::string* value = headers.first(name);
  // The whole raw value is checked before trimming, so one stray byte rejects it all;
  // `header_value_lossy` is the reader that tolerates such bytes.
  if (value == nullptr || !detail::is_visible_ascii(*value)) return std::nullopt;
  const std::string_view trimmed = detail::trim(*value);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> header_value_lossy(const HeaderMap& headers, std::string_view name) {
  const std::string* value = headers.first(name);
  if (value == nullptr) return std::nullopt;
  const std::string decoded = detail::utf8_lossy(*value);
  const std::string_view trimmed = detail::trim(decoded);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::chrono::seconds> retry_after(const HeaderMap& headers) {
  const auto text = header_value_text(headers, "retry-after");
  if (!text) return std::nullopt;
  const auto seconds = detail::parse_decimal(*text);
  if (!seconds) return std::nullopt;
  // std::chrono::seconds holds a signed 64-bit count; larger waits saturate at its maximum.
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::chrono::seconds::rep>::max());
  // Clamped before the cast, as a count of 2^63 would otherwise turn negative.
  return std::chrono::seconds(static_cast<std::chrono::seconds::rep>(*seconds > kMax ? kMax : *seconds));
}

std::optional<std::string> strong_etag(const std::optional<std::string>& etag) {
  // A weak tag such as W/"abc" begins with W and is refused, since If-Range requires a strong
  // validator.
  if (etag && !etag->empty() && etag->front() == '"') return etag;
  return std::nullopt;
}

}  // namespace nuvex::engine::http
