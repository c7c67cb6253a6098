#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::command_line {

// The cookie file the video tool reads ("--cookies"), in the Netscape format, for the page's
// Cookie header text ("a=1; b=2"): two comment lines, an empty line, then one line per cookie
// for the page's host (lower-cased, one leading "www." removed, a leading "." unless it is an IP
// address), path "/", not secure, expiring at `expiry` (Unix seconds). Pieces without "=", with
// an empty name, or whose name or value holds a tab, a line feed or a carriage return are
// skipped. None when the address has no host or no cookie line results.
std::optional<std::string> netscape_cookie_text(std::string_view page_address, std::string_view cookie_header,
                                                std::int64_t expiry);

}  // namespace nuvex::video::command_line
