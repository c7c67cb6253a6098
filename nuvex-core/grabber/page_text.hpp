#pragma once

#include <string>
#include <string_view>

namespace nuvex::core::grabber {

// A page body as UTF-8 text: decoded from the charset its Content-Type names when ICU knows it,
// else read as UTF-8 with every ill-formed sequence replaced by U+FFFD.
std::string page_text(std::string_view body, std::string_view content_type);

// The charset parameter of a Content-Type value (quotes removed), empty when it has none.
std::string content_type_charset(std::string_view content_type);

}  // namespace nuvex::core::grabber
