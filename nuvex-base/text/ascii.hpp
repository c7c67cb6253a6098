#pragma once

#include <string>
#include <string_view>

namespace nuvex::text {

// A copy with the ASCII letters A to Z made lower case; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// A copy with the ASCII letters a to z made upper case; every other byte unchanged.
std::string ascii_upper(std::string_view text);

}  // namespace nuvex::text
