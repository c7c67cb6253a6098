#pragma once

#include <string>
#include <string_view>

namespace nuvex::engine::records::detail {

// `text` in double quotes for a diagnostic line: quotes and backslashes escaped, control
// characters written as \n, \r, \t or \u{hex}. Other bytes (UTF-8 included) pass unchanged.
std::string debug_quote(std::string_view text);

}  // namespace nuvex::engine::records::detail
