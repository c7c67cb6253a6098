#pragma once

#include <type_traits>
#include <variant>

#include "nuvex-base/json/tagged_union.hpp"
#include "nuvex-video/records/playlist_info.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::records {

// What probing a page link gives: one video or a playlist. In JSON the tag "kind" ("video",
// "playlist") stands beside the variant's own keys; an object is read whole before the tag
// decides, so the tag may stand anywhere. The array form is the tag, then the record's values.
struct Probe : std::variant<VideoInfo, PlaylistInfo> {
  using std::variant<VideoInfo, PlaylistInfo>::variant;
  friend bool operator==(const Probe&, const Probe&) = default;
};

constexpr auto json_union(std::type_identity<Probe>) {
  return json::internal_union<Probe>("Probe", "kind", json::record_variant<VideoInfo>("video", "Video"),
                                     json::record_variant<PlaylistInfo>("playlist", "Playlist"));
}

}  // namespace nuvex::video::records
