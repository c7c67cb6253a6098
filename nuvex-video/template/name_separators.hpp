#pragma once

#include <string_view>

namespace nuvex::video::templating {

// The characters the stem rules tidy away beside a missing field: Unicode white space,
// & + , - . / : ; \ _ | ~, en and em dash, bullet, fullwidth vertical line and middle dot.
bool is_name_separator(char32_t code);

// The text without name separators at its start, or at its end.
std::string_view drop_leading_separators(std::string_view text);
std::string_view drop_trailing_separators(std::string_view text);

// The text without Unicode white space, "-" and "_" at both ends.
std::string_view trim_separators(std::string_view text);

}  // namespace nuvex::video::templating
