/*
 * Probes a file with ffprobe, then drops the conversion targets that the present ffmpeg has no
 * encoders for.
 */
#include <algorithm>

#include "nuvex-video/ffmpeg/encoders.hpp"
#include "nuvex-video/media/conversion_target.hpp"
#include "nuvex-video/media/probe/media_file.hpp"
#include "nuvex-video/media/probe/probe_file.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::expected<media::MediaFile, errors::VideoError> VideoTools::inspect_media(const std::filesystem::path& path,
                                                                              std::stop_token stop) const {
  auto ffprobe = require_tool(ToolKind::ffprobe);
  if (!ffprobe) return std::unexpected(std::move(ffprobe.error()));
  auto file = media::probe_file(*ffprobe, path, stop);
  // Returns a probe error as it is, and spares the ffmpeg run when there are no targets to filter.
  if (!file || file->targets.empty()) return file;
  auto ffmpeg = require_tool(ToolKind::ffmpeg);
  // The probe still counts without ffmpeg: if it is missing or its listing fails, the targets stay
  // unfiltered.
  if (!ffmpeg) return file;
  if (const auto listing = ffmpeg::ffmpeg_encoders(*ffmpeg, stop)) {
    std::erase_if(file->targets, [&](media::Target t) { return !media::encoders_available_for(t, *listing); });
  }
  return file;
}

}  // namespace nuvex::video::service
