/*
 * Builds the header map that every request of a download starts from. The caller's extra headers
 * go in first, then the dedicated cookie and referer fields override them, and the fixed fields
 * come last. The first bad field ends the build with an error, so no partial map is returned.
 */
#include "nuvex-engine/http/headers/request_headers.hpp"

#include <array>
#include <string_view>

#include "nuvex-engine/http/detail/text.hpp"

namespace nuvex::engine::http {
namespace {

using records::EngineError;

// Headers the engine or the client sets itself.
constexpr std::array<std::string_view, 7> kDropped = {"host",           "range",           "if-range",
                                                      "connection",     "content-length",  "accept-encoding",
                                                      "transfer-encoding"};

// The name is reported as the caller wrote it, untrimmed for an extra header.
EngineError bad_header(std::string_view name) { return EngineError::invalid_url("header " + std::string(name)); }

std::optional<EngineError> set_own_field(HeaderMap& map, std::string_view name,
                                         const std::optional<std::string>& value) {
  // An absent or empty field leaves a Cookie or Referer from the extra headers in place.
  if (!value || value->empty()) return std::nullopt;
  if (!detail::is_sendable_header_value(*value)) return bad_header(name);
  map.set(name, *value);
  return std::nullopt;
}

}  // namespace

std::expected<HeaderMap, EngineError> build_request_headers(const std::vector<records::HeaderPair>& headers,
                                                            const std::optional<std::string>& cookies,
                                                            const std::optional<std::string>& referer) {
  HeaderMap map;
  for (const auto& [given_name, given_value] : headers) {
    const std::string_view name = detail::trim(given_name);
    if (!detail::is_header_name(name)) return std::unexpected(bad_header(given_name));
    const std::string lower = detail::ascii_lower(name);
    bool dropped = false;
    for (const std::string_view d : kDropped) dropped = dropped || lower == d;
    // Skipped before the value is checked: a "Host" with an unsendable value is ignored, not
    // reported as an error.
    if (dropped) continue;
    const std::string_view value = detail::trim(given_value);
    if (!detail::is_sendable_header_value(value)) return std::unexpected(bad_header(given_name));
    // Appending keeps repeated extra headers as separate fields, while the later `set` calls
    // collapse repeats into one.
    map.append(lower, std::string(value));
  }
  if (auto failed = set_own_field(map, "Cookie", cookies)) return std::unexpected(*failed);
  if (auto failed = set_own_field(map, "Referer", referer)) return std::unexpected(*failed);
  // Ranges and sizes are counted in bytes of the file itself, and a compressed body would not
  // match those offsets.
  map.set("Accept-Encoding", "identity");
  if (!map.contains("accept")) map.set("Accept", "*/*");
  return map;
}

}  // namespace nuvex::engine::http
