/*
 * Installs whichever of yt-dlp, deno and ffmpeg are needed, one after another, and then returns
 * the tools' status. One settings copy guides the lookups, and the install lock is held until the
 * last step ends. A failed step is noted and the next still runs, while a stop ends the run. Noted
 * failures are joined into one error at the end.
 */
#include <string>
#include <utility>
#include <vector>

#include "nuvex-video/installs/archive_tools.hpp"
#include "nuvex-video/installs/ytdlp_release.hpp"
#include "nuvex-video/releases/tool_clients.hpp"
#include "nuvex-video/service/video_tools.hpp"

// The set-up run: what must be installed, decided again under the install lock.
namespace nuvex::video::service {

namespace {

using errors::VideoError;
using tools::ToolSource;

// A failed step's entry: "{tool}: {message}"; a stop ends the run instead.
struct Failures {
  std::vector<std::string> entries;
  bool stopped = false;
  void note(std::string_view tool, const std::expected<void, VideoError>& step) {
    if (step) return;
    // The stop is also added to the entries, but the run returns Cancelled before they are joined.
    if (step.error().is<VideoError::Cancelled>()) stopped = true;
    entries.push_back(std::string(tool) + ": " + step.error().message());
  }
};

// Drops the success value, so that steps with different result types can all go to note.
template <typename T>
std::expected<void, VideoError> outcome(const std::expected<T, VideoError>& result) {
  if (!result) return std::unexpected(result.error());
  return {};
}

}  // namespace

std::expected<tools::ToolsStatus, VideoError> VideoTools::install_video_tool(const tools::ToolProgressSink& progress,
                                                                            std::stop_token stop) const {
  Failures failures;
  {
    // The permit lives only in this block, so the status check further down runs without it.
    auto permit = lock_installs(stop);
    if (!permit) return std::unexpected(std::move(permit.error()));
    const VideoConfig snapshot = config();
    const std::filesystem::path folder = tools_dir_;
    auto clients = releases::tools_http_clients(config().proxy, sources_);
    if (!clients) return std::unexpected(std::move(clients.error()));

    const tools::ToolLocation ytdlp = locate(ToolKind::yt_dlp, snapshot);
    // A yt-dlp found outside the system is kept without a check; a system one is replaced when its
    // version check fails.
    const bool install_ytdlp =
        !ytdlp.path || (ytdlp.source == ToolSource::system && !check_ytdlp_version(*ytdlp.path, stop));
    // The version check also takes the stop token, so a check that failed because of a stop must
    // not start an install.
    if (install_ytdlp && !stop.stop_requested()) {
      failures.note("yt-dlp", outcome(installs::install_or_update_ytdlp(*clients, sources_, folder,
                                                                        snapshot.ytdlp_nightly, progress, stop)));
      versions_.clear();
    }

    if (!failures.stopped && !stop.stop_requested() && !locate(ToolKind::deno, snapshot).path) {
      failures.note("deno", outcome(installs::install_deno(*clients, sources_, folder, progress, stop)));
      versions_.clear();
    }

    if (!failures.stopped && !stop.stop_requested()) {
      const tools::ToolLocation ffmpeg = locate(ToolKind::ffmpeg, snapshot);
      const tools::ToolLocation ffprobe = locate(ToolKind::ffprobe, snapshot);
      // One install brings both programs, so a single missing one is enough.
      bool install_ffmpeg = !ffmpeg.path || !ffprobe.path;
      if (!install_ffmpeg && ffmpeg.source == ToolSource::system) {
        // A system copy is replaced when the settings do not want it; only a wanted one is
        // examined by ffmpeg_needs_install.
        install_ffmpeg = !snapshot.use_system_ffmpeg || ffmpeg_needs_install(stop);
      }
      if (install_ffmpeg) {
        failures.note("ffmpeg", installs::install_ffmpeg(*clients, sources_, folder, progress, stop));
        versions_.clear();
      }
    }
  }
  // A stop is the caller's own doing, not a tool's failure.
  if (failures.stopped || stop.stop_requested()) return std::unexpected(VideoError(VideoError::Cancelled{}));
  // The new variable hides the method of the same name in its own initialiser, hence the explicit
  // this.
  tools::ToolsStatus status = this->status(stop);
  if (failures.entries.empty()) return status;
  std::string joined;
  // Two failures read "yt-dlp: first message; ffmpeg: second message".
  for (const std::string& entry : failures.entries) joined += (joined.empty() ? "" : "; ") + entry;
  return std::unexpected(VideoError(VideoError::Other{std::move(joined)}));
}

}  // namespace nuvex::video::service
