#pragma once

#include <cstddef>
#include <string_view>

namespace nuvex::json {

// True when `text` is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view text);

// The length of the well-formed UTF-8 sequence starting at text[0], or 0 when it is malformed
// or cut short. text[0] is expected to be 0x80 or above.
std::size_t utf8_sequence_length(std::string_view text);

}  // namespace nuvex::json
