#pragma once

#include <optional>
#include <string>

#include "nuvex-base/json/codec.hpp"

namespace nuvex::video::records {

// An optional text where blank means absent: null, the empty string and a string of Unicode
// white space only read as absent; any other string is kept unchanged (not trimmed); another
// JSON kind is refused ("expected a string"). Written as the string or null.
struct NonBlankStringCodec {
  static json::Status read(json::Input& in, std::optional<std::string>& out);
  static json::Status write(json::Output& out, const std::optional<std::string>& v) {
    return json::Codec<std::optional<std::string>>::write(out, v);
  }
};

// The same rule on a value tree.
json::Result<std::optional<std::string>> non_blank_string_from_value(const json::Value& v);

}  // namespace nuvex::video::records
