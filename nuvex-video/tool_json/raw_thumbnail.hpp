#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/tool_json/field_codecs.hpp"

namespace nuvex::video::tool_json {

// One entry of the info record's `thumbnails`: every field optional, read by the tolerant rules.
struct RawThumbnail {
  std::optional<std::string> url;
  std::optional<double> width;
  std::optional<double> height;
  std::optional<double> preference;

  // An object by keys, a list by position (at most 4 elements); anything else refused.
  static json::Result<RawThumbnail> deserialize(json::Value&& v);
  bool operator==(const RawThumbnail&) const = default;
};

constexpr auto json_record(std::type_identity<RawThumbnail>) {
  using json::field;
  using R = RawThumbnail;
  return json::record<R>("RawThumbnail",
                         field<LenientTextCodec>("url", &R::url),
                         field<LenientNumberCodec>("width", &R::width),
                         field<LenientNumberCodec>("height", &R::height),
                         field<LenientNumberCodec>("preference", &R::preference))
      .defaulted();
}

}  // namespace nuvex::video::tool_json
