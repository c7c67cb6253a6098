/*
 * Answers questions about a response from its headers alone, where a missing or unusable header
 * means no or none, not an error.
 */
#include "nuvex-engine/http/response_checks.hpp"

#include "nuvex-engine/http/detail/text.hpp"
#include "nuvex-engine/http/headers/header_values.hpp"

namespace nuvex::engine::http {

bool looks_like_web_page(const HeaderMap& headers, std::optional<std::uint64_t> total) {
  const auto type = header_value_text(headers, "content-type");
  if (!type) return false;
  const std::string lower = detail::ascii_lower(*type);
  if (!lower.starts_with("text/html") && !lower.starts_with("application/xhtml")) return false;
  // An HTML answer of 1 MiB counts as a page, one of exactly 2 MiB does not.
  return !total || *total < kWebPageLimit;
}

bool is_browser_check(const HeaderMap& headers) {
  const std::string* value = headers.first("cf-mitigated");
  if (value == nullptr || !detail::is_visible_ascii(*value)) return false;
  return detail::iequals(detail::trim(*value), "challenge");
}

std::optional<std::string> media_type(const HeaderMap& headers) {
  const auto type = header_value_text(headers, "content-type");
  if (!type) return std::nullopt;
  const std::string_view whole = *type;
  // "text/html; charset=utf-8" becomes "text/html". Without a semicolon `find` gives npos, and
  // `substr` keeps the whole value.
  return std::string(detail::trim(whole.substr(0, whole.find(';'))));
}

bool accepts_byte_ranges(const HeaderMap& headers) {
  const std::string* value = headers.first("accept-ranges");
  if (value == nullptr || !detail::is_visible_ascii(*value)) return false;
  // A plain substring search, so "none" gives false.
  return detail::ascii_lower(*value).find("bytes") != std::string::npos;
}

}  // namespace nuvex::engine::http
