/*
 * Runs the shrink job with the ffmpeg located under the current configuration; when none is
 * located, the ToolMissing error goes back before the job starts.
 */
#include "nuvex-video/media/shrink/shrink_media.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::expected<media::shrink::ShrinkResult, errors::VideoError> VideoTools::shrink_media(
    const media::MediaFile& file, std::uint64_t limit, const std::filesystem::path& output,
    const media::SpanCallback& report, std::stop_token cancel,
    std::function<void(const std::vector<std::string>&)> on_args) const {
  auto ffmpeg = require_tool(ToolKind::ffmpeg);
  if (!ffmpeg) return std::unexpected(std::move(ffmpeg.error()));
  // `cancel` and `on_args` are moved into the run, so neither may be used after this line.
  const media::shrink::ShrinkRun run{*ffmpeg, std::move(cancel), std::move(on_args)};
  return media::shrink::shrink_media(run, temp_folder(), file, limit, output, report);
}

}  // namespace nuvex::video::service
