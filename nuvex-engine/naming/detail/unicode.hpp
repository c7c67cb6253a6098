#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvex::engine::naming::detail {

// One character read from UTF-8 text: its code point and how many bytes it took. An ill-formed
// sequence reads as U+FFFD covering its maximal ill-formed subpart (at least one byte).
struct Decoded {
  char32_t code;
  std::size_t length;
  bool valid;
};
Decoded decode_at(std::string_view text, std::size_t pos);

void append_utf8(std::string& out, char32_t code);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

// The White_Space property of Unicode.
bool is_white_space(char32_t code);

// Without leading and trailing white space (Unicode).
std::string_view trim(std::string_view text);
std::string_view trim_end(std::string_view text);

std::string ascii_lower(std::string_view text);

}  // namespace nuvex::engine::naming::detail
