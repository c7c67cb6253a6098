#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/shape.hpp"

namespace nuvex::engine::records {

// Standard base64 (A-Z a-z 0-9 + /), padded with "=" to whole groups of four, no line breaks.
std::string encode_base64(std::span<const std::uint8_t> bytes);

// Lenient decoding: "=" is skipped wherever it stands and bits left over at the end (fewer than
// 8) are dropped; any other character outside the alphabet, white space included, refuses the
// whole text.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

// Field codec for bytes held as base64 text: a JSON string ("a string"), refused with "invalid
// base64" when it does not decode.
struct Base64Codec {
  static json::Status read(json::Input& in, std::vector<std::uint8_t>& out);
  static json::Status write(json::Output& out, const std::vector<std::uint8_t>& v);
  static json::shape::Shape shape(json::shape::Catalog&) { return json::shape::Shape{json::shape::Kind::string, {}, {}, {}}; }
};

}  // namespace nuvex::engine::records
