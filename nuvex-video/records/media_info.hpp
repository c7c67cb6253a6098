#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/section.hpp"

namespace nuvex::video::records {

// What the video driver learned about the page of a media item, kept with the item. Every field
// is optional: a missing or null key reads as absent. The array form has exactly eight values.
struct MediaInfo {
  std::optional<std::string> title;
  std::optional<std::string> thumbnail;
  std::optional<double> duration;  // seconds
  std::optional<std::string> quality;
  std::optional<std::string> site;
  std::optional<std::string> page_url;
  std::optional<std::uint32_t> playlist_index;
  std::optional<Section> section;
  friend bool operator==(const MediaInfo&, const MediaInfo&) = default;
};

constexpr auto json_record(std::type_identity<MediaInfo>) {
  using json::field;
  using M = MediaInfo;
  return json::record<M>("MediaInfo", field("title", &M::title), field("thumbnail", &M::thumbnail),
                         field("duration", &M::duration), field("quality", &M::quality), field("site", &M::site),
                         field("pageUrl", &M::page_url), field("playlistIndex", &M::playlist_index),
                         field("section", &M::section));
}

}  // namespace nuvex::video::records
