/*
 * Lists the choices for a video and container, using the preferred codec from one copy of the
 * settings.
 */
#include "nuvex-video/choices/format_choices.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::vector<records::Choice> VideoTools::build_choices(const records::VideoInfo& video, records::Container container) const {
  const VideoConfig snapshot = config();
  return choices::format_choices(video, container, choices::parse_preferred_codec(snapshot.preferred_codec));
}

}  // namespace nuvex::video::service
