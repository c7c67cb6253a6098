/*
 * Decides whether the video tools can be used as they stand and has them installed when they
 * cannot. prepare_video_tools asks probe_tools_ready first and reaches ensure_tools only when a
 * tool is not ready; a failed install still counts as success while yt-dlp and deno can be found.
 */
#include <fmt/format.h>

#include <string>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-core/manager/core/core.hpp"
#include "nuvex-core/manager/core/detail/core_members.hpp"
#include "nuvex-core/manager/core/tool_updates.hpp"
#include "nuvex-core/manager/core/video_tools_ready.hpp"
#include "nuvex-core/manager/jobs/log_target.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::core::manager::core {

bool probe_tools_ready(const video::service::VideoTools& tools, std::stop_token stop) {
  using video::tools::ToolKind;
  using video::tools::ToolSource;
  // Both lookups use one copy of the config, so a settings change between them cannot mix two
  // setups.
  const video::tools::VideoConfig snapshot = tools.config();
  const video::tools::ToolLocation ytdlp = tools.locate(ToolKind::yt_dlp, snapshot);
  if (!ytdlp.path) return false;
  // Only a yt-dlp from the system has to pass the version check; one from another source is
  // accepted by its path alone.
  if (ytdlp.source == ToolSource::system && !tools.check_ytdlp_version(*ytdlp.path, stop)) return false;
  return tools.locate(ToolKind::deno, snapshot).path.has_value();
}

std::expected<void, std::string> Core::prepare_video_tools(std::stop_token cancel) {
  const auto& tools = m_->video_tools();
  // ffmpeg is asked about only once yt-dlp and deno are ready, because && stops at the first
  // false.
  if (probe_tools_ready(*tools, cancel) && !tools->ffmpeg_needs_install(cancel)) return {};
  auto installed = ensure_tools(*this, cancel);
  if (installed) return {};
  // The tools that are there may still do: the probe and the download need yt-dlp and deno.
  const video::tools::ToolsStatus status = tools->status(m_->tools_stop_.get_token());
  if (status.yt_dlp.path && status.deno.path) {
    log::warn(jobs::kLogTarget, fmt::format("{}; using the yt-dlp that is there", installed.error()));
    return {};
  }
  return std::unexpected(std::move(installed.error()));
}

}  // namespace nuvex::core::manager::core
