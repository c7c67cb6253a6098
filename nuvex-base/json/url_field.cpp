/*
 * Runs a URL field's text through the URL parser and returns either its serialization or the
 * failure as text.
 */
#include "nuvex-base/json/url_field.hpp"

#include "nuvex-base/url/url.hpp"

namespace nuvex::json {

std::expected<std::string, std::string> parse_url_field(std::string_view text) {
  auto url = url::Url::parse(text);
  if (!url) return std::unexpected(std::string(url::reason(url.error())));
  return url->href();
}

}  // namespace nuvex::json
