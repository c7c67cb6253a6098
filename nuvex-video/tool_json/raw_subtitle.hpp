#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/tool_json/field_codecs.hpp"

namespace nuvex::video::tool_json {

// One file of a language in `subtitles` or `automatic_captions`: every field optional.
struct RawSubtitle {
  std::optional<std::string> ext;
  std::optional<std::string> url;
  std::optional<std::string> name;
  std::optional<std::string> protocol;

  // An object by keys, a list by position (at most 4 elements); anything else refused.
  static json::Result<RawSubtitle> deserialize(json::Value&& v);
  bool operator==(const RawSubtitle&) const = default;
};

constexpr auto json_record(std::type_identity<RawSubtitle>) {
  using json::field;
  using R = RawSubtitle;
  return json::record<R>("RawSubtitle",
                         field<LenientTextCodec>("ext", &R::ext),
                         field<LenientTextCodec>("url", &R::url),
                         field<LenientTextCodec>("name", &R::name),
                         field<LenientTextCodec>("protocol", &R::protocol))
      .defaulted();
}

}  // namespace nuvex::video::tool_json
