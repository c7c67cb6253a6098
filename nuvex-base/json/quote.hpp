#pragma once

#include <string>
#include <string_view>

namespace nuvex::json {

// Appends `text` as a JSON string: between double quotes, the quote and the backslash escaped
// with a backslash, \b \t \n \f \r for those controls, \u00xx (lower-case hex) for the other
// characters below U+0020; everything else, the slash, U+007F and non-ASCII, unchanged.
void append_quoted(std::string& out, std::string_view text);

std::string quoted(std::string_view text);

}  // namespace nuvex::json
