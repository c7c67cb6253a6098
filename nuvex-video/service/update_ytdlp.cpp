/*
 * Compares the digest of the installed yt-dlp with the published one, and installs the selected
 * release when they differ or the installed copy does not run. The install permit is taken first
 * and lives until the call returns, so no other permit holder can change the copy between check
 * and install. Copies that are not managed are turned away before the HTTP clients are built.
 */
#include <string>
#include <utility>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-base/text/ascii.hpp"
#include "nuvex-video/installs/ytdlp_release.hpp"
#include "nuvex-video/process/run_tool.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/verified_download.hpp"
#include "nuvex-video/service/video_tools.hpp"
#include "nuvex-video/tools/install_record.hpp"
#include "nuvex-video/tools/tools_folder.hpp"

// Bringing the managed yt-dlp up to date.
namespace nuvex::video::service {

namespace {

using errors::VideoError;
using tools::ToolSource;
namespace tool_update = tools::tool_update;

constexpr std::string_view kServiceLog = "nuvex_video";

}  // namespace

std::optional<std::string> installed_ytdlp_sha256(const std::filesystem::path& tools_dir) {
  // The record counts only while its program file exists; its digest is then returned without
  // hashing that file. Otherwise the single-file copy is hashed.
  if (std::optional<tools::YtDlpInstall> record = tools::read_ytdlp_install(tools_dir)) {
    std::error_code error;
    if (std::filesystem::is_regular_file(tools_dir / record->dir / record->exe, error)) return record->sha256;
  }
  auto digest = releases::file_sha256(tools::managed_tool_path(tools_dir, ToolKind::yt_dlp));
  if (!digest) return std::nullopt;
  return std::move(*digest);
}

std::expected<tools::ToolUpdate, VideoError> VideoTools::update_ytdlp(std::stop_token stop) const {
  auto permit = lock_installs(stop);
  if (!permit) return std::unexpected(std::move(permit.error()));
  const VideoConfig snapshot = config();
  const std::filesystem::path folder = tools_dir_;
  const tools::ToolLocation ytdlp = locate(ToolKind::yt_dlp, snapshot);
  if (ytdlp.source == ToolSource::system || ytdlp.source == ToolSource::custom) {
    return tool_update::NotManaged{ytdlp.source, ytdlp.path ? std::optional(ytdlp.path->string()) : std::nullopt};
  }
  auto clients = releases::tools_http_clients(config().proxy, sources_);
  if (!clients) return std::unexpected(std::move(clients.error()));
  // Read before the install, because `Updated` reports this as the old version.
  const std::optional<std::string> current =
      ytdlp.path ? tool_version(*ytdlp.path, ToolKind::yt_dlp, stop) : std::nullopt;
  auto release = installs::select_ytdlp_release(*clients, sources_, snapshot.ytdlp_nightly, stop);
  if (!release) return std::unexpected(std::move(release.error()));
  // `single` is dereferenced without a check, so a release without `unpacked` must carry it.
  const std::string published = release->unpacked ? release->unpacked->sha256 : release->single->sha256;

  // With no located path there is nothing to compare, and the install follows directly.
  if (ytdlp.path) {
    // The copy is run afresh: the cache would vouch for a program that no longer starts.
    auto run = process::run_tool(ToolKind::yt_dlp, *ytdlp.path, {"--version"}, kVersionProbeLimit, stop, *clock_);
    // A stopped run also looks like a failed one; without this check a cancelled call would go on
    // to the install.
    if (stop.stop_requested()) return std::unexpected(VideoError(VideoError::Cancelled{}));
    const bool runs = run && run->success();
    const std::optional<std::string> installed = installed_ytdlp_sha256(folder);
    // Letter case is ignored: the hex digests "AB12" and "ab12" are equal.
    if (runs && installed && text::ascii_iequal(*installed, published)) {
      return tool_update::UpToDate{current ? current : std::optional(release->tag)};
    }
  }

  log::info(kServiceLog, "updating yt-dlp", {{"tag", release->tag}});
  const tools::ToolProgressSink quiet = [](const tools::ToolProgress&) {};
  auto installed = installs::install_ytdlp_release(*clients, folder, *release, quiet, stop);
  // Stands before the error check, so a failed install empties the cache too.
  versions_.clear();
  if (!installed) return std::unexpected(std::move(installed.error()));
  const std::optional<std::string> now =
      tool_version(tools::managed_tool_candidate(folder, ToolKind::yt_dlp), ToolKind::yt_dlp, stop);
  // The release tag stands in when the new copy gives no version.
  return tool_update::Updated{current, now ? now : std::optional(release->tag)};
}

}  // namespace nuvex::video::service
