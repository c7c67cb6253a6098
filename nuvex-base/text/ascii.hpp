#pragma once

#include <string>
#include <string_view>

namespace nuvex::text {

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_alnum(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A copy with the ASCII letters A to Z made lower case; every other byte unchanged.
std::string ascii_lower(std::string_view text);

// A copy with the ASCII letters a to z made upper case; every other byte unchanged.
std::string ascii_upper(std::string_view text);

// Whether two texts are equal when ASCII letter case is ignored; other bytes compare exactly.
bool ascii_iequal(std::string_view a, std::string_view b);

// The value of a hexadecimal digit in either case (0 to 15), or -1 for any other character.
int hex_digit_value(char c);

}  // namespace nuvex::text
