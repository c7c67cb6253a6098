/*
 * Provides byte tests and ASCII case folding for URL parsing that don't depend on the locale.
 */
#pragma once

#include <string>
#include <string_view>

namespace nuvex::url::detail {

constexpr bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_alphanumeric(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
constexpr bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr char to_ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The caller must have checked is_hex_digit first: whatever isn't a digit or a to f is taken as an
// upper-case letter. 'B' gives 66 - 65 + 10 = 11.
constexpr int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

inline std::string ascii_lowercase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = to_ascii_lower(c);
  return out;
}

// Case-insensitive comparison of ASCII text; `lower` must already be lower case.
inline bool equals_ignoring_ascii_case(std::string_view s, std::string_view lower) {
  // Makes lower[i] valid for every index of s in the loop.
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (to_ascii_lower(s[i]) != lower[i]) return false;
  return true;
}

}  // namespace nuvex::url::detail
