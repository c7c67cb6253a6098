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

// Whether a text holds a carriage return, a line feed or a NUL byte: such a text would end a
// header line early or cut it, so outside input holding one never becomes part of a request.
bool holds_line_break_or_nul(std::string_view text);

// Whether a captured pair can stand as one header line: its name is an HTTP token (not empty, no
// white space or separators) and its value holds no line break or NUL.
bool is_well_formed_header(std::string_view name, std::string_view value);

// The captured headers that keep (well formed, and not one of the download's own), in their order.
HeaderPairs filter_captured_headers(const HeaderPairs& headers);

// Request headers as the browser extension sends them: an array of {"name", "value"} objects, or
// one object of name to value. Elements and members that are not of that form (a value that is
// not a string, an element that is not an object) are skipped, and so are pairs that are not
// well formed; any other JSON gives none.
HeaderPairs header_pairs_from_json(const json::Value& headers);

}  // namespace nuvex::core::capture
