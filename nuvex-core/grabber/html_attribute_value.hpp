#pragma once

#include <string>
#include <string_view>

namespace nuvex::core::grabber {

// An attribute value as the page's markup wrote it, read as HTML reads it: character references
// ("&amp;", "&#x41;", the legacy "&copy" without ";") replaced by their text, NUL by U+FFFD. A
// reference without ";" followed by a letter, a digit or "=" stays as written, as browsers keep
// "?a=1&copy=2" in a link.
std::string decode_attribute_value(std::string_view raw);

}  // namespace nuvex::core::grabber
