/*
 * Reduces an address to an origin that MirrorSet can compare, so two URLs that differ just in path
 * or query count as one source.
 */
#include "nuvex-engine/http/detail/url.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::engine::http::detail {

std::optional<std::string> origin_of(std::string_view text) {
  const auto url = url::Url::parse(text);
  if (!url) return std::nullopt;
  const std::string& scheme = url->scheme();
  if (scheme != "http" && scheme != "https" && scheme != "ws" && scheme != "wss" && scheme != "ftp") {
    return std::nullopt;
  }
  return url->origin();
}

}  // namespace nuvex::engine::http::detail
