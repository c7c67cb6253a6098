#pragma once

#include <string_view>

namespace nuvex::text {

// An HTTP token (RFC 9110, section 5.6.2): at least one character, each a letter, a digit or one
// of !#$%&'*+-.^_`|~. Header field names and methods are tokens.
bool is_http_token(std::string_view text);

// The text without leading and trailing spaces and tabs (HTTP's optional white space).
std::string_view trim_http_blanks(std::string_view text);

}  // namespace nuvex::text
