/*
 * Fills a fresh record with the few details known from a link and its title.
 */
#include "nuvex-core/capture/minimal_video_info.hpp"

#include <string>

#include "nuvex-core/capture/video_id.hpp"

namespace nuvex::core::capture {

video::records::VideoInfo minimal_video_info(std::string_view title, std::string_view address,
                                             const std::optional<engine::records::PlaylistPlace>& place) {
  video::records::VideoInfo info;
  info.id = video_id_from_url(address).value_or("");
  info.title = std::string(title);
  // Without a place the three playlist fields keep the record's defaults, so a single video
  // carries no playlist position.
  if (place) {
    info.playlist_title = place->title;
    info.playlist_index = place->index;
    info.last_playlist_index = place->last_index;
  }
  return info;
}

}  // namespace nuvex::core::capture
