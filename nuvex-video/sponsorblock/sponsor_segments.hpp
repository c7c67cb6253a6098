#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::sponsorblock {

// One segment of the service's answer, in seconds from the video's start.
struct SponsorSegment {
  std::string category = "sponsor";
  std::string action_type = "skip";  // read, not used further
  double start = 0;
  double end = 0;
  friend bool operator==(const SponsorSegment&, const SponsorSegment&) = default;
};

// The segments of `video_id` in the answer body, by start (stable). The hash-prefix answer is an
// array of per-video objects ({"videoID", "segments"}): only the requested id's count, compared
// exactly. A bare array of segments is read too. A top level that is not an array gives none;
// segments with a negative start or an end not after it are dropped. A body that is not JSON is
// `VideoError::Json`.
std::expected<std::vector<SponsorSegment>, errors::VideoError> parse_sponsor_response(std::string_view body,
                                                                                      std::string_view video_id);

// An object whose "segment" is an array of at least two numbers; "category" and "actionType"
// when they are strings, else "sponsor" and "skip".
std::optional<SponsorSegment> parse_sponsor_segment(const json::Value& value);

}  // namespace nuvex::video::sponsorblock
