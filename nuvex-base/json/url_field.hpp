#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace nuvex::json {

// The value of a URL field: the URL's serialization as the URL parser (nuvex-base/url) gives it;
// url::Url::parse(href) gives the parts back.
struct UrlText {
  std::string href;
  friend bool operator==(const UrlText&, const UrlText&) = default;
};

// The one place a URL field's text is parsed, by the URL Standard without a base: the
// serialization, or the parser's reason ("relative URL without a base").
std::expected<std::string, std::string> parse_url_field(std::string_view text);

}  // namespace nuvex::json
