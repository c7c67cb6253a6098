#pragma once

#include <type_traits>

#include "nuvex-base/json/codec.hpp"
#include "nuvex-base/json/record.hpp"

namespace nuvex::video::records {

// One bound of a section, on either road: a JSON number, or a string holding a clock time
// (parse_clock_time); the seconds must be finite and not below zero. Every refusal is "expected
// seconds or a time like 1:23" (after the refused value has been passed over). Written as a
// number, null when not finite.
struct SectionTimeCodec {
  static json::Status read(json::Input& in, double& out);
  static json::Status write(json::Output& out, double v) { return json::Codec<double>::write(out, v); }
};

// One bound from a value tree, by the rule above.
json::Result<double> section_time_from_value(const json::Value& v);

// A stretch of a video, in seconds from its beginning. `end` is not compared with `start`.
struct Section {
  double start = 0;
  double end = 0;
  friend bool operator==(const Section&, const Section&) = default;
};

constexpr auto json_record(std::type_identity<Section>) {
  using json::field;
  return json::record<Section>("Section", field<SectionTimeCodec>("start", &Section::start),
                               field<SectionTimeCodec>("end", &Section::end));
}

}  // namespace nuvex::video::records
