#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/convert/quality.hpp"

// What the tools window asks for when it starts work: an object whose "op" names the kind of job,
// followed by that kind's keys (also accepted as an array: the op, then the values in key order).
namespace nuvex::core::media {

namespace media_request {
struct Convert {
  std::vector<std::filesystem::path> paths;
  video::media::Target target = video::media::Target::mp4;
  video::media::convert::Quality quality = video::media::convert::Quality::standard;
  friend bool operator==(const Convert&, const Convert&) = default;
};
struct Shrink {
  std::vector<std::filesystem::path> paths;
  std::uint64_t target_bytes = 0;
  std::string label;
  friend bool operator==(const Shrink&, const Shrink&) = default;
};
struct Zip {
  std::vector<std::filesystem::path> paths;
  friend bool operator==(const Zip&, const Zip&) = default;
};

constexpr auto json_record(std::type_identity<Convert>) {
  using json::field;
  return json::record<Convert>("ConvertRequest", field("paths", &Convert::paths), field("target", &Convert::target),
                               field("quality", &Convert::quality).or_default());
}
constexpr auto json_record(std::type_identity<Shrink>) {
  using json::field;
  return json::record<Shrink>("ShrinkRequest", field("paths", &Shrink::paths),
                              field("targetBytes", &Shrink::target_bytes), field("label", &Shrink::label));
}
constexpr auto json_record(std::type_identity<Zip>) {
  return json::record<Zip>("ZipRequest", json::field("paths", &Zip::paths));
}
}  // namespace media_request

struct MediaRequest : std::variant<media_request::Convert, media_request::Shrink, media_request::Zip> {
  using variant::variant;
  MediaRequest() : variant(media_request::Zip{}) {}
};

constexpr auto json_union(std::type_identity<MediaRequest>) {
  using json::record_variant;
  namespace r = media_request;
  return json::internal_union<MediaRequest>("MediaRequest", "op", record_variant<r::Convert>("convert", "Convert"),
                                            record_variant<r::Shrink>("shrink", "Shrink"),
                                            record_variant<r::Zip>("zip", "Zip"));
}

// The request's paths, in its order.
const std::vector<std::filesystem::path>& request_paths(const MediaRequest& request);

}  // namespace nuvex::core::media
