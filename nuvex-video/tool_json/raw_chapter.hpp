#pragma once

#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/tool_json/field_codecs.hpp"

namespace nuvex::video::tool_json {

// One entry of the info record's `chapters` (times in seconds): every field optional.
struct RawChapter {
  std::optional<double> start_time;
  std::optional<double> end_time;
  std::optional<std::string> title;

  // An object by keys, a list by position (at most 3 elements); anything else refused.
  static json::Result<RawChapter> deserialize(json::Value&& v);
  bool operator==(const RawChapter&) const = default;
};

constexpr auto json_record(std::type_identity<RawChapter>) {
  using json::field;
  using R = RawChapter;
  return json::record<R>("RawChapter",
                         field<LenientNumberCodec>("start_time", &R::start_time),
                         field<LenientNumberCodec>("end_time", &R::end_time),
                         field<LenientTextCodec>("title", &R::title))
      .defaulted();
}

}  // namespace nuvex::video::tool_json
