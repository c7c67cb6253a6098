/*
 * Picks a yt-dlp release from its published checksum list and installs one of its builds.
 * install_or_update_ytdlp chains the two halves: select_ytdlp_release only reads from the network,
 * and install_ytdlp_release then tries the unpacked build and falls back to install_tool_file.
 * Failures travel up as std::expected values, and the stop token is looked at between steps. The
 * state the two builds share is on disk: the record yt-dlp.json in the tools folder, written for
 * an unpacked build and removed for a single file.
 */
#include "nuvex-video/installs/ytdlp_release.hpp"

#include <unistd.h>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/installs/install_steps.hpp"
#include "nuvex-video/installs/ytdlp_unpack.hpp"
#include "nuvex-video/releases/fetch_text.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/releases/verified_download.hpp"
#include "nuvex-video/tools/checksum_list.hpp"
#include "nuvex-video/tools/replace_path.hpp"
#include "nuvex-video/tools/staging_path.hpp"
#include "nuvex-video/tools/tools_folder.hpp"

namespace nuvex::video::installs {
namespace {

namespace fs = std::filesystem;
using tools::ToolKind;
using tools::ToolProgress;


// The unpacked build: download, unpack report, `install_ytdlp`; the archive removed afterwards.
std::expected<fs::path, VideoError> install_unpacked(const releases::ToolClients& clients, const fs::path& tools_dir,
                                                     const std::string& tag, const ReleaseAsset& asset,
                                                     const tools::ToolProgressSink& progress, std::stop_token stop) {
  log::info(kInstallLog, "installing yt-dlp (unpacked build)", {{"tag", tag}, {"url", asset.url}});
  if (auto made = create_tools_folder(tools_dir); !made) return std::unexpected(std::move(made.error()));
  const fs::path archive = tools::staging_path(tools_dir, "yt-dlp-archive");
  if (auto fetched = releases::download_verified(clients.download, asset.url, archive, asset.sha256, ToolKind::yt_dlp,
                                                 progress, stop);
      !fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  // The archive is complete at this point and belongs to this function, so a stop has to remove it
  // before returning.
  if (stop.stop_requested()) {
    ::unlink(archive.c_str());
    return cancelled();
  }
  report_step(progress, ToolKind::yt_dlp);
  // The result is kept in a variable so that the archive is unlinked whether or not unpacking
  // succeeded.
  auto installed = install_ytdlp(archive, tools_dir, tag, asset.sha256);
  ::unlink(archive.c_str());
  // Completion is reported on success only; after a failure the caller may still go on to the
  // single file, which sends its own completion report.
  if (installed) report_step(progress, ToolKind::yt_dlp);
  return installed;
}

}  // namespace

std::expected<YtDlpRelease, VideoError> select_ytdlp_release(const releases::ToolClients& clients,
                                                            const releases::ToolSources& sources, bool nightly,
                                                            std::stop_token stop) {
  // A reference is enough because sources outlives the call; the same repository is used for the
  // tag, the checksum list and the assets.
  const std::string& repo = nightly ? sources.ytdlp_nightly_repo : sources.ytdlp_repo;
  // The tag is looked up once and reused below, so the checksums and both builds belong to the
  // same release even if a newer one is published meanwhile.
  auto tag = releases::latest_release_tag(clients, repo, stop);
  if (!tag) return std::unexpected(std::move(tag.error()));
  const std::string sums_url = releases::release_download_url(clients.release_host, repo, *tag, sources.ytdlp_checksums);
  auto text = releases::fetch_text(clients, sums_url, stop);
  if (!text) return std::unexpected(std::move(text.error()));
  const releases::ReleaseChecksums listed{tools::parse_checksum_list(*text), clients.release_host, repo, *tag};
  // A build that the list doesn't name becomes an empty optional, which is how
  // install_ytdlp_release knows not to try it.
  YtDlpRelease release{*tag, releases::published_asset(listed, sources.assets.ytdlp_unpacked),
                       releases::published_asset(listed, sources.assets.ytdlp_single)};
  // One listed build is enough to go on; the error is for a release where both are absent.
  if (!release.unpacked && !release.single) {
    return std::unexpected(VideoError(VideoError::ChecksumMissing{sources.assets.ytdlp_single}));
  }
  return release;
}

std::expected<fs::path, VideoError> install_tool_file(const releases::ToolClients& clients, const fs::path& tools_dir,
                                                      ToolKind tool, const ReleaseAsset& asset,
                                                      const tools::ToolProgressSink& progress, std::stop_token stop) {
  if (stop.stop_requested()) return cancelled();
  if (auto made = create_tools_folder(tools_dir); !made) return std::unexpected(std::move(made.error()));
  const fs::path target = tools::managed_tool_path(tools_dir, tool);
  // The download goes to a staging path first, so an existing program at the target stays
  // untouched until the new one has passed its digest check.
  const fs::path staged = tools::staging_path(tools_dir, tools::tool_name(tool));
  if (auto fetched = releases::download_verified(clients.download, asset.url, staged, asset.sha256, tool, progress, stop);
      !fetched) {
    return std::unexpected(std::move(fetched.error()));
  }
  // Last point where a stop has an effect: once the replacement below begins, the install runs to
  // its end.
  if (stop.stop_requested()) {
    ::unlink(staged.c_str());
    return cancelled();
  }
  // The staged file is still ours when the replacement fails, so it is removed before the error is
  // returned.
  if (auto moved = tools::replace_path(staged, target); !moved) {
    ::unlink(staged.c_str());
    return std::unexpected(VideoError(VideoError::Io{moved.error()}));
  }
  report_step(progress, tool);
  return target;
}

std::expected<fs::path, VideoError> install_ytdlp_release(const releases::ToolClients& clients, const fs::path& tools_dir,
                                                          const YtDlpRelease& release,
                                                          const tools::ToolProgressSink& progress, std::stop_token stop) {
  if (release.unpacked) {
    auto unpacked = install_unpacked(clients, tools_dir, release.tag, *release.unpacked, progress, stop);
    // Three results end here: success, a failure with no single file to turn to, and a stop.
    // Without the Cancelled test, a stop during the unpacked install would be taken for a failure
    // and lead to a second attempt. For example, an archive with an unexpected layout falls
    // through to the single file when that is listed, and otherwise its own error is returned.
    if (unpacked || !release.single || unpacked.error().is<VideoError::Cancelled>()) return unpacked;
    log::warn(kInstallLog, "unpacked yt-dlp failed to install (" + unpacked.error().message() + "); using the single-file build");
  }
  // Reached with neither build set, which select_ytdlp_release never returns but a caller filling
  // in its own YtDlpRelease can.
  if (!release.single) return std::unexpected(VideoError(VideoError::Other{"the release lists no yt-dlp build"}));
  log::info(kInstallLog, "installing yt-dlp", {{"tag", release.tag}, {"url", release.single->url}});
  auto installed = install_tool_file(clients, tools_dir, ToolKind::yt_dlp, *release.single, progress, stop);
  // The record describes an unpacked build, so it goes only once the single file is in place; a
  // failed install leaves the earlier record as it was. A record that doesn't exist is fine, as
  // the unlink result is ignored.
  if (!installed) return installed;
  ::unlink((tools_dir / "yt-dlp.json").c_str());
  return installed;
}

std::expected<fs::path, VideoError> install_or_update_ytdlp(const releases::ToolClients& clients,
                                                            const releases::ToolSources& sources,
                                                            const fs::path& tools_dir, bool nightly,
                                                            const tools::ToolProgressSink& progress,
                                                            std::stop_token stop) {
  // Sent before the first network request, so the caller hears of the install while the release is
  // still being looked up.
  report_step(progress, ToolKind::yt_dlp);
  auto release = select_ytdlp_release(clients, sources, nightly, stop);
  if (!release) return std::unexpected(std::move(release.error()));
  if (stop.stop_requested()) return cancelled();
  return install_ytdlp_release(clients, tools_dir, *release, progress, stop);
}

}  // namespace nuvex::video::installs
