/*
 * Installs ffmpeg and ffprobe together when either cannot be located, holding the install lock
 * throughout.
 */
#include "nuvex-video/installs/archive_tools.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/service/video_tools.hpp"

// ffmpeg and ffprobe before media work.
namespace nuvex::video::service {

using errors::VideoError;

std::expected<void, VideoError> VideoTools::install_ffmpeg_when_missing(const tools::ToolProgressSink& progress,
                                                                        std::stop_token stop) const {
  auto permit = lock_installs(stop);
  if (!permit) return std::unexpected(std::move(permit.error()));
  const VideoConfig snapshot = config();
  // Looked up only after the lock is held, since another install may have finished during the
  // wait.
  if (locate(ToolKind::ffmpeg, snapshot).path && locate(ToolKind::ffprobe, snapshot).path) return {};
  auto clients = releases::tools_http_clients(snapshot.proxy, sources_);
  if (!clients) return std::unexpected(std::move(clients.error()));
  auto installed = installs::install_ffmpeg(*clients, sources_, tools_dir_, progress, stop);
  // Cleared on failure too, so no stored version outlasts a change to the files.
  versions_.clear();
  return installed;
}

}  // namespace nuvex::video::service
