#pragma once

#include <cstddef>
#include <string_view>

namespace nuvex::json::detail {

// The length of the well-formed UTF-8 sequence starting at text[0], or 0 when it is malformed
// or cut short (overlong forms, surrogates and values above U+10FFFF are malformed).
std::size_t utf8_sequence_length(std::string_view text);

}  // namespace nuvex::json::detail
