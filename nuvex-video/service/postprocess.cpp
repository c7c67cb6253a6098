/*
 * Runs the post-processing job after finding ffmpeg and building an HTTP client that follows
 * redirects; if either fails, the job is not started.
 */
#include "nuvex-video/postprocess/postprocess_job.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::expected<std::filesystem::path, errors::VideoError> VideoTools::postprocess(
    const postprocess::PostArgs& args, const concurrency::Sender<progress::YtdlpProgress>* progress,
    std::stop_token cancel) const {
  auto ffmpeg = require_tool(ToolKind::ffmpeg);
  if (!ffmpeg) return std::unexpected(ffmpeg.error());
  auto client = releases::tools_http_client(config().proxy, true, sources_);
  if (!client) return std::unexpected(client.error());
  // Holds a pointer to the local client, so the job must not keep it after returning.
  const postprocess::PostprocessTools tools{*ffmpeg, &*client, sources_.sponsorblock, progress};
  return postprocess::run_postprocess_job(args, tools, std::move(cancel));
}

}  // namespace nuvex::video::service
