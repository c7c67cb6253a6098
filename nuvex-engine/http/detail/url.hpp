#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// URL pieces the HTTP source needs, read with libcurl's URL parser.
namespace nuvex::engine::http::detail {

// A tuple origin: scheme and host in lower case, the port filled with the scheme's default.
struct Origin {
  std::string scheme;
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const Origin&) const = default;
};

// The origin of an absolute URL whose scheme is http, https, ws, wss or ftp; none for any other
// scheme (such URLs have no tuple origin) or a URL that does not parse.
std::optional<Origin> origin_of(std::string_view url);

// The lower-case scheme of an absolute URL, or none when it does not parse.
std::optional<std::string> scheme_of(std::string_view url);

}  // namespace nuvex::engine::http::detail
