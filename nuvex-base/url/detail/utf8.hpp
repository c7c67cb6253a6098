#pragma once

#include <string>
#include <string_view>

namespace nuvex::url::detail {

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD, one replacement per
// maximal ill-formed subpart (the decoding browsers use). Well-formed input comes back unchanged.
std::string replace_invalid_utf8(std::string_view bytes);

// The same text in UTF-16, ill-formed sequences as U+FFFD.
std::u16string utf8_to_utf16(std::string_view bytes);

// Appends one code point as UTF-16 (a surrogate pair above U+FFFF).
void append_utf16(std::u16string& out, char32_t cp);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view units);

}  // namespace nuvex::url::detail
