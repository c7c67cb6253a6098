/*
 * Gathers the probe's findings about one video in a plain value type and maps it to a JSON record.
 * The struct owns its chapters, subtitles, formats and choices, so a copy is independent of its
 * source. The mapping ties camelCase keys to the members and marks the trailing ones as allowed to
 * be missing.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "nuvex-base/json/record.hpp"
#include "nuvex-video/records/chapter.hpp"
#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/format.hpp"
#include "nuvex-video/records/subtitle_track.hpp"

namespace nuvex::video::records {

// What the probe learned about one video. The descriptive fields from `uploader_id` on may also
// be left off the end of the array form.
struct VideoInfo {
  std::string id;
  std::string title;
  std::optional<std::string> uploader;
  std::optional<std::string> channel;
  std::optional<double> duration;  // seconds
  // Kept as text; nothing here parses it or checks its form.
  std::optional<std::string> upload_date;
  std::optional<std::string> description;
  std::optional<std::string> thumbnail;
  std::string webpage_url;
  std::string extractor;
  bool is_live = false;
  // Independent of `is_live`: neither is derived from the other here, so they can disagree.
  std::optional<std::string> live_status;
  std::vector<Chapter> chapters;
  std::vector<SubtitleTrack> subtitles;
  std::vector<Format> formats;
  std::vector<Choice> choices;
  bool has_drm = false;
  // From here to the end each member has or_default() in the mapping below; a member added among
  // them without it would become required.
  std::optional<std::string> uploader_id;
  std::optional<std::string> artist;
  std::optional<std::string> album;
  std::optional<std::string> track;
  std::optional<std::string> creator;
  std::optional<std::string> extractor_key;
  std::optional<std::string> playlist_title;
  std::optional<std::uint32_t> playlist_index;
  std::optional<std::uint32_t> last_playlist_index;
  // Compares every member, vectors in order. A NaN duration makes a value unequal even to itself.
  friend bool operator==(const VideoInfo&, const VideoInfo&) = default;
};

constexpr auto json_record(std::type_identity<VideoInfo>) {
  using json::field;
  using V = VideoInfo;
  // The fields stand in member order. Since the array form goes by position, inserting or swapping
  // a field changes what existing arrays mean; the or_default() fields have to stay last for the
  // tail to be droppable.
  return json::record<V>(
      "VideoInfo", field("id", &V::id), field("title", &V::title), field("uploader", &V::uploader),
      field("channel", &V::channel), field("duration", &V::duration), field("uploadDate", &V::upload_date),
      field("description", &V::description), field("thumbnail", &V::thumbnail), field("webpageUrl", &V::webpage_url),
      field("extractor", &V::extractor), field("isLive", &V::is_live), field("liveStatus", &V::live_status),
      field("chapters", &V::chapters), field("subtitles", &V::subtitles), field("formats", &V::formats),
      field("choices", &V::choices), field("hasDrm", &V::has_drm), field("uploaderId", &V::uploader_id).or_default(),
      field("artist", &V::artist).or_default(), field("album", &V::album).or_default(), field("track", &V::track).or_default(),
      field("creator", &V::creator).or_default(), field("extractorKey", &V::extractor_key).or_default(),
      field("playlistTitle", &V::playlist_title).or_default(), field("playlistIndex", &V::playlist_index).or_default(),
      field("lastPlaylistIndex", &V::last_playlist_index).or_default());
}

}  // namespace nuvex::video::records
