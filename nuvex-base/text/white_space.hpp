#pragma once

#include <string_view>
#include <vector>

namespace nuvex::text {

// The White_Space property of Unicode (ASCII tab to carriage return, space, U+0085, U+00A0,
// U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t code);

// The UTF-8 text without leading and trailing Unicode white space; an ill-formed sequence is
// never white space.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// The words of the text: the parts between runs of Unicode white space, in order, none empty.
std::vector<std::string_view> split_at_white_space(std::string_view text);

}  // namespace nuvex::text
