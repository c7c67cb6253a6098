#pragma once

#include <optional>
#include <string>
#include <string_view>

// URL pieces the HTTP source needs, read with the URL Standard parser.
namespace nuvex::engine::http::detail {

// The serialized tuple origin ("https://example.com:8080") of an absolute URL whose scheme is
// http, https, ws, wss or ftp; none for any other scheme (such URLs have no tuple origin and
// match nothing) or a text that does not parse.
std::optional<std::string> origin_of(std::string_view url);

}  // namespace nuvex::engine::http::detail
