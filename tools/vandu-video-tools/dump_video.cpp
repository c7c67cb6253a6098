/*
 * Turns a saved yt-dlp JSON dump into a video record; failures are reported here, and the variant
 * then holds their exit code instead.
 */
#include "dump_video.hpp"

#include <fmt/format.h>

#include "failure.hpp"
#include "nuvex-base/platform/whole_file.hpp"
#include "nuvex-video/probe/probe_from_json.hpp"

namespace vandu_video_tools {

std::variant<nuvex::video::records::VideoInfo, int> video_of_dump(const std::string& dump) {
  using namespace nuvex::video;
  auto text = nuvex::platform::read_whole_file(dump);
  if (!text) return fail(fmt::format("cannot read {}", dump));
  auto probe = probe::probe_from_ytdlp_json(*text);
  if (!probe) return fail(probe.error().message());
  auto* video = std::get_if<records::VideoInfo>(&*probe);
  if (video == nullptr) return fail("the dump is a playlist: it has no quality choices");
  // Moves the record out of the local probe, which ends with this call.
  return std::move(*video);
}

}  // namespace vandu_video_tools
