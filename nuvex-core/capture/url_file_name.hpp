#pragma once

#include <string>
#include <string_view>

namespace nuvex::core::capture {

// The file name an address gives, never empty: its path's last segment, percent-decoded (ill-formed
// UTF-8 as U+FFFD, "+" unchanged) and sanitized, when that holds more than white space; else the
// address's host, sanitized too (so "http://../" gives "download", never ".."); else "download".
std::string file_name_from_url(std::string_view address);

}  // namespace nuvex::core::capture
