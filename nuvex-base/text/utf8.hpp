#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nuvex::text {

// One character read from UTF-8 text: its code point and how many bytes it took. An ill-formed
// sequence reads as U+FFFD covering its maximal ill-formed subpart (at least one byte).
struct Decoded {
  char32_t code;
  std::size_t length;
  bool valid;
};
// `pos` must lie inside `text`.
Decoded decode_at(std::string_view text, std::size_t pos);

// Whether the bytes are well-formed UTF-8: no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view bytes);

// Appends the UTF-8 form of a code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code);

// How many characters (code points; each ill-formed sequence one) the text holds.
std::size_t scalar_count(std::string_view text);

// The first `count` characters of the text (all of it when it holds fewer).
std::string_view first_scalars(std::string_view text, std::size_t count);

// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace nuvex::text
