#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"

// SponsorBlock: the segments of a video (sponsor reads, self-promotion, ...) looked up by a
// prefix of its id's hash and marked as chapters.
namespace nuvex::video::sponsorblock {

// Which video to look up and which categories to ask for.
struct SponsorQuery {
  std::string video_id;
  std::vector<std::string> categories{"sponsor", "selfpromo", "interaction"};
  friend bool operator==(const SponsorQuery&, const SponsorQuery&) = default;
};

constexpr auto json_record(std::type_identity<SponsorQuery>) {
  using json::field;
  return json::record<SponsorQuery>("SponsorQuery", field("videoId", &SponsorQuery::video_id),
                                    field("categories", &SponsorQuery::categories))
      .defaulted();
}

// The lookup address: the base without trailing "/", "/api/skipSegments/", the first four hex
// digits of the SHA-256 of the id (only they leave the computer), then the form-urlencoded
// "categories" (a compact JSON array) and "actionTypes" ["skip","mute"]. Performs no request.
std::string query_sponsor_segments(std::string_view base, std::string_view video_id,
                                   const std::vector<std::string>& categories);

}  // namespace nuvex::video::sponsorblock
