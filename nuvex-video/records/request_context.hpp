#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/non_blank_string.hpp"

namespace nuvex::video::records {

// What the page that asked for a video sends along for the video tool: its cookies, referrer,
// user agent and request headers, and whether a whole playlist is wanted. Blank texts read as
// absent, so a blank value never reaches the tool's arguments; missing keys take these defaults.
struct RequestContext {
  std::optional<std::string> cookies;
  std::optional<std::string> referer;
  std::optional<std::string> user_agent;
  std::vector<std::pair<std::string, std::string>> headers;
  bool want_playlist = false;
  friend bool operator==(const RequestContext&, const RequestContext&) = default;
};

constexpr auto json_record(std::type_identity<RequestContext>) {
  using json::field;
  using R = RequestContext;
  return json::record<R>("RequestContext", field<NonBlankStringCodec>("cookies", &R::cookies),
                         field<NonBlankStringCodec>("referer", &R::referer),
                         field<NonBlankStringCodec>("userAgent", &R::user_agent), field("headers", &R::headers),
                         field("wantPlaylist", &R::want_playlist))
      .defaulted();
}

}  // namespace nuvex::video::records
