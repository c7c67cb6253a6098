/*
 * Installs deno and ffmpeg from their release archives. Both functions take the same path: find
 * the release tag, fetch the published checksum text, pick the archive's digest from it, then hand
 * the archive's URL and digest to `install_tool_archive`. The digest comes first, so a release
 * without one fails before its archive is requested. They differ in how the checksum is published
 * and in what a failed tag lookup means.
 */
#include "nuvex-video/installs/archive_tools.hpp"

#include <string>
#include <vector>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/installs/install_steps.hpp"
#include "nuvex-video/installs/tool_archive.hpp"
#include "nuvex-video/releases/fetch_text.hpp"
#include "nuvex-video/releases/release_tag.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/tools/checksum_file.hpp"
#include "nuvex-video/tools/checksum_list.hpp"
#include "nuvex-video/tools/tools_folder.hpp"

namespace nuvex::video::installs {
namespace {

using tools::ToolKind;

// The release the ffmpeg builds also publish under a fixed name, taken when the lookup fails.
constexpr std::string_view kFfmpegFallbackTag = "latest";

}  // namespace

std::expected<std::filesystem::path, VideoError> install_deno(const releases::ToolClients& clients,
                                                              const releases::ToolSources& sources,
                                                              const std::filesystem::path& tools_dir,
                                                              const tools::ToolProgressSink& progress,
                                                              std::stop_token stop) {
  const std::string& asset = sources.assets.deno_archive;
  // Reported before the first request, so the sink hears of the tool while the lookup is still
  // running.
  report_step(progress, ToolKind::deno);
  auto tag = releases::latest_release_tag(clients, sources.deno_repo, stop);
  if (!tag) return std::unexpected(std::move(tag.error()));
  // Deno's checksum is a text of its own beside the archive: for an asset "a.zip" it is
  // "a.zip.sha256sum" under the same tag.
  auto text = releases::fetch_text(
      clients, releases::release_download_url(clients.release_host, sources.deno_repo, *tag, asset + ".sha256sum"), stop);
  if (!text) return std::unexpected(std::move(text.error()));
  const std::optional<std::string> digest = tools::find_sha256_hex(*text);
  // A text that was fetched but holds no digest stops the install, so no archive is taken without
  // one to compare with.
  if (!digest) return std::unexpected(VideoError(VideoError::ChecksumMissing{asset}));
  if (stop.stop_requested()) return cancelled();
  log::info(kInstallLog, "installing deno", {{"tag", *tag}, {"asset", asset}});
  const std::vector<std::string> wanted{std::string(tools::tool_exe_name(ToolKind::deno))};
  if (auto installed = install_tool_archive(clients, releases::release_download_url(clients.release_host, sources.deno_repo, *tag, asset),
                                            *digest, wanted, tools_dir, progress, ToolKind::deno, stop);
      !installed) {
    return std::unexpected(std::move(installed.error()));
  }
  // The path is put together from the folder and the tool kind; the install step itself returns
  // none.
  return tools::managed_tool_path(tools_dir, ToolKind::deno);
}

std::expected<void, VideoError> install_ffmpeg(const releases::ToolClients& clients, const releases::ToolSources& sources,
                                               const std::filesystem::path& tools_dir,
                                               const tools::ToolProgressSink& progress, std::stop_token stop) {
  const std::string& asset = sources.assets.ffmpeg_archive;
  // One archive supplies both programs, so ffprobe has no install of its own and progress is
  // reported under ffmpeg alone.
  const std::vector<std::string> wanted{std::string(tools::tool_exe_name(ToolKind::ffmpeg)),
                                        std::string(tools::tool_exe_name(ToolKind::ffprobe))};
  report_step(progress, ToolKind::ffmpeg);
  // A failed lookup is no failure: the fixed release is tried instead, and the error dropped.
  const std::string tag = releases::latest_release_tag(clients, sources.ffmpeg_repo, stop).value_or(std::string(kFfmpegFallbackTag));
  // `value_or` hides every lookup error, one caused by a stop request included, so the stop has to
  // be checked here before the fallback tag is used for a request.
  if (stop.stop_requested()) return cancelled();
  // The checksum list and the archive are addressed with the same tag, fallback or not, so the
  // digest is looked up under the release the archive comes from.
  auto text = releases::fetch_text(
      clients, releases::release_download_url(clients.release_host, sources.ffmpeg_repo, tag, sources.ffmpeg_checksums), stop);
  if (!text) return std::unexpected(std::move(text.error()));
  const tools::ChecksumMap listed = tools::parse_checksum_list(*text);
  // The list can name many files, and the asset must match an entry's name exactly. The iterator
  // points into `listed`, which has to live until the install call below returns.
  const auto digest = listed.find(asset);
  if (digest == listed.end()) return std::unexpected(VideoError(VideoError::ChecksumMissing{asset}));
  if (stop.stop_requested()) return cancelled();
  log::info(kInstallLog, "installing ffmpeg", {{"tag", tag}, {"asset", asset}});
  return install_tool_archive(clients, releases::release_download_url(clients.release_host, sources.ffmpeg_repo, tag, asset),
                              digest->second, wanted, tools_dir, progress, ToolKind::ffmpeg, stop);
}

}  // namespace nuvex::video::installs
