/*
 * Converts a media file once ffmpeg is found; without it, the tool's error is returned before any
 * conversion starts.
 */
#include "nuvex-video/media/convert_media.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::expected<media::MediaOutcome, errors::VideoError> VideoTools::convert_media(
    const media::MediaFile& file, media::Target target, media::convert::Quality quality,
    const std::filesystem::path& output, const media::SpanCallback& report, std::stop_token cancel,
    std::function<void(const std::vector<std::string>&)> on_args) const {
  auto ffmpeg = require_tool(ToolKind::ffmpeg);
  if (!ffmpeg) return std::unexpected(std::move(ffmpeg.error()));
  // The stop token and the argument callback are moved into the run, so they must not be used
  // after this.
  const media::shrink::ShrinkRun run{*ffmpeg, std::move(cancel), std::move(on_args)};
  return media::convert_media(run, temp_folder(), file, target, quality, output, report);
}

}  // namespace nuvex::video::service
