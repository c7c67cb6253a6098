#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvex::video::releases {

// The encoding a Content-Type's charset parameter names, by the labels of the WHATWG Encoding
// Standard (case and surrounding blanks ignored, quotes allowed), as its standard name
// ("windows-1252" for "latin1"); none without the parameter or for an unknown label.
std::optional<std::string_view> charset_encoding(std::string_view content_type);

// A response body as UTF-8 text: a byte-order mark (EF BB BF, FF FE, FE FF) picks UTF-8,
// UTF-16LE or UTF-16BE and is dropped; otherwise the charset of `content_type` decides, and
// UTF-8 when it names no encoding. Malformed sequences become U+FFFD.
std::string decode_body_text(std::string_view body, std::optional<std::string_view> content_type);

}  // namespace nuvex::video::releases
