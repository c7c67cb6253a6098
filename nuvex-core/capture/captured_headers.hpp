#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "nuvex-base/json/value.hpp"

namespace nuvex::core::capture {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

// Whether a header captured with a link travels on into the download request. The download sets
// the headers that describe its own request (host, range, cookie, referer, if-range, connection,
// user-agent, content-length, accept-encoding; compared in ASCII lower case) itself.
bool keeps_captured_header(std::string_view name);

// The captured headers that keep, in their order.
HeaderPairs filter_captured_headers(const HeaderPairs& headers);

// Request headers as the browser extension sends them: an array of {"name", "value"} objects, or
// one object of name to value. Elements and members that are not of that form (a value that is
// not a string, an element that is not an object) are skipped; any other JSON gives none.
HeaderPairs header_pairs_from_json(const json::Value& headers);

}  // namespace nuvex::core::capture
