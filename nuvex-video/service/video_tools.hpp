#pragma once

#include <expected>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "nuvex-base/concurrency/byte_semaphore.hpp"
#include "nuvex-base/concurrency/channel.hpp"
#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/command_line/tool_paths.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"
#include "nuvex-video/releases/tool_sources.hpp"
#include "nuvex-video/service/version_cache.hpp"
#include "nuvex-video/tools/locate_tool.hpp"
#include "nuvex-video/tools/tool_kind.hpp"
#include "nuvex-video/tools/tool_progress.hpp"
#include "nuvex-video/tools/tool_status.hpp"
#include "nuvex-video/tools/tool_update.hpp"
#include "nuvex-video/tools/video_config.hpp"

namespace nuvex::video::media {
struct MediaFile;
struct MediaOutcome;
enum class Target : std::uint8_t;
namespace convert {
enum class Quality : std::uint8_t;
}  // namespace convert
struct SpanReport;
using SpanCallback = std::function<void(const SpanReport&)>;
namespace shrink {
using ShrinkResult = MediaOutcome;
}  // namespace shrink
}  // namespace nuvex::video::media

namespace nuvex::video::postprocess {
struct PostArgs;
}  // namespace nuvex::video::postprocess

namespace nuvex::video::records {
struct Choice;
struct VideoInfo;
struct RequestContext;
struct OutputOptions;
enum class Container;
}  // namespace nuvex::video::records
namespace nuvex::video::command_line {
struct YtDlpRun;
}  // namespace nuvex::video::command_line
namespace nuvex::video::plan {
struct VideoDownloadPlan;
}  // namespace nuvex::video::plan

// The one shared object through which the program uses the external video tools: where the
// managed copies live, the current configuration, and the versions already read. Every operation
// takes one snapshot of the configuration when it starts. The operations that run a tool block the
// calling thread and end early on their stop token (a tool still running is killed).
namespace nuvex::video::service {

using tools::ToolKind;
using tools::VideoConfig;

using command_line::ToolPaths;

// How long a version probe may run.
inline constexpr std::chrono::seconds kVersionProbeLimit{60};

struct VideoToolsOptions {
  // Where PATH is read; none: the process environment.
  std::shared_ptr<const platform::Environment> environment = nullptr;
  // The clock of the time limits of version probes and page probes.
  const concurrency::Clock* clock = &concurrency::steady_clock();
  // Where the installs fetch the tools; a release build keeps the defaults.
  releases::ToolSources sources = {};
  // The file that keeps the versions read across starts (`kVersionFileName` in the data folder,
  // outside the tools folder, which changes only by installs); none: kept in memory only.
  std::filesystem::path versions_file = {};
};

class VideoTools {
 public:
  // The service for the tools folder, starting with `config`. What interrupted installs left in
  // the folder is removed first (`cleanup_tool_leftovers`), before any install can run, and so
  // are the cookie files that a crash left in the private temporary folder.
  static std::shared_ptr<VideoTools> create(std::filesystem::path tools_dir, VideoConfig config,
                                            VideoToolsOptions options = {});
  VideoTools(const VideoTools&) = delete;
  VideoTools& operator=(const VideoTools&) = delete;

  const std::filesystem::path& tools_dir() const { return tools_dir_; }
  const releases::ToolSources& sources() const { return sources_; }
  const concurrency::Clock& clock() const { return *clock_; }
  // The user's private folder of the tools' temporary files (cookie files), by the environment.
  const std::filesystem::path& temp_folder() const { return temp_folder_; }

  // A copy of the current configuration.
  VideoConfig config() const;
  // Replaces it; snapshots taken before keep their values.
  void set_config(VideoConfig config);

  // The video's quality choices for the container and the snapshot's preferred codec
  // (build_choices.cpp; needs the records of nuvex-video/records/).
  std::vector<records::Choice> build_choices(const records::VideoInfo& video, records::Container container) const;

  // Where the tool is under the snapshot (starts nothing).
  tools::ToolLocation locate(ToolKind kind, const VideoConfig& snapshot) const;
  // The four tools on one snapshot, probed at the same time, in the fixed order.
  tools::ToolsStatus status(std::stop_token stop = {}) const;
  // One tool: located, then its version probed when it has a path.
  tools::ToolInfo tool_info(ToolKind kind, const VideoConfig& snapshot, std::stop_token stop = {}) const;
  // The program's version: from the cache while the file keeps its stamp, else from a hidden run
  // with the version switch (kVersionProbeLimit). None when it cannot be read; a failure is not
  // cached, so the next call runs the program again.
  std::optional<std::string> tool_version(const std::filesystem::path& program, ToolKind kind,
                                          std::stop_token stop = {}) const;
  // The cached version alone; never starts a process.
  std::optional<std::string> cached_tool_version(const std::filesystem::path& program) const;

  // The located path, or ToolMissing.
  std::expected<std::filesystem::path, errors::VideoError> require_tool(ToolKind kind) const;
  // Both ffmpeg and ffprobe located.
  bool ffmpeg_available() const;
  // ffmpeg or ffprobe not located, or a system ffmpeg that gives no version. Managed and custom
  // copies are trusted without running them.
  bool ffmpeg_needs_install(std::stop_token stop = {}) const;
  // False only when the program reports a dated version older than the oldest accepted.
  bool check_ytdlp_version(const std::filesystem::path& program, std::stop_token stop = {}) const;
  // The four paths for a command line under the snapshot (or the current configuration); deno
  // left out when the cached version of yt-dlp is too old for it. Starts nothing.
  ToolPaths tool_paths(const VideoConfig& snapshot) const;
  ToolPaths tool_paths() const { return tool_paths(config()); }
  // Reads the version of a custom or system yt-dlp into the cache (never runs the managed copy),
  // so that tool_paths can decide about deno.
  void warm_ytdlp_version(std::stop_token stop = {}) const;

  // The post-processing of an accelerated download (postprocess.cpp): ffmpeg required
  // (`ToolMissing`), the tools' HTTP client built from the snapshot's proxy (its error given
  // back), then `run_postprocess_job` with the sources' SponsorBlock service, on the calling
  // thread. Gives the output path.
  std::expected<std::filesystem::path, errors::VideoError> postprocess(
      const postprocess::PostArgs& args, const concurrency::Sender<progress::YtdlpProgress>* progress,
      std::stop_token cancel = {}) const;

  // One path inspected (inspect_media.cpp): probe_file with the located ffprobe, then, when the
  // record offers targets and ffmpeg is located, the targets whose encoders that ffmpeg lists (an
  // unavailable listing leaves them). ToolMissing without ffprobe, Io when the path's metadata
  // cannot be read; a failed ffprobe run is the record's problem. Blocking.
  std::expected<media::MediaFile, errors::VideoError> inspect_media(const std::filesystem::path& path,
                                                                    std::stop_token stop = {}) const;

  // Shrinks the inspected file under `limit` bytes into the first free name at `output`
  // (shrink_media.cpp: media::shrink::shrink_media with the located ffmpeg and the private
  // temporary folder); `on_args` sees each ffmpeg argument list before it runs. ToolMissing
  // without ffmpeg. Blocking; the cancel ends the running encode.
  std::expected<media::shrink::ShrinkResult, errors::VideoError> shrink_media(
      const media::MediaFile& file, std::uint64_t limit, const std::filesystem::path& output,
      const media::SpanCallback& report, std::stop_token cancel = {},
      std::function<void(const std::vector<std::string>&)> on_args = {}) const;

  // Converts the inspected file to `target` into the first free name at `output`
  // (convert_media.cpp: media::convert_media with the located ffmpeg and the private temporary
  // folder); `on_args` sees the ffmpeg argument list before it runs. ToolMissing without ffmpeg.
  // Blocking; the cancel ends the running encode.
  std::expected<media::MediaOutcome, errors::VideoError> convert_media(
      const media::MediaFile& file, media::Target target, media::convert::Quality quality,
      const std::filesystem::path& output, const media::SpanCallback& report, std::stop_token cancel = {},
      std::function<void(const std::vector<std::string>&)> on_args = {}) const;

  // --- Command lines of the video tool (command_lines.cpp), with the tools located now ----------
  // A probe of the page: common, context, then the given probe arguments.
  std::vector<std::string> probe_args(std::string_view page_address, const records::RequestContext& context,
                                      const std::optional<std::filesystem::path>& cookie_file,
                                      const std::vector<std::string>& probe_args, const VideoConfig& snapshot) const;
  // A download run: common, context, the run's arguments, the extra arguments, "--", the address.
  std::vector<std::string> download_args(const command_line::YtDlpRun& run,
                                         const std::optional<std::filesystem::path>& cookie_file,
                                         const VideoConfig& snapshot) const;

  // --- Download planning (plan_download.cpp), on a snapshot of the configuration -----------------
  // The chosen quality planned (plan_for_choice) with the snapshot's user agent, stream-file
  // removal and fragment count: direct stream downloads, or a video tool run with the reason.
  plan::VideoDownloadPlan plan_download(const records::VideoInfo& video, const records::Choice& choice,
                                        const records::OutputOptions& options,
                                        const records::RequestContext& context) const;
  // A video tool run with the reason "forced", without the checks of the accelerated way.
  plan::VideoDownloadPlan ytdlp_plan(const records::VideoInfo& video, const records::Choice& choice,
                                     const records::OutputOptions& options,
                                     const records::RequestContext& context) const;

  // --- Installs (setup_run.cpp, update_ytdlp.cpp, ensure_ffmpeg.cpp) ---------------------------
  // The "tool install lock": one holder at a time, waiters served in arrival order, every tool
  // install runs under it. A stop while waiting is `Cancelled`; the permit gives the lock back
  // when it goes.
  std::expected<concurrency::BytePermit, errors::VideoError> lock_installs(std::stop_token stop = {}) const;

  // The set-up run: under the install lock, installs yt-dlp when none is found or only a system
  // copy too old for use, deno when none is found, and ffmpeg with ffprobe when either is missing
  // or a system ffmpeg is not to be used; a failed install does not stop the next. After the lock
  // is given back, the status of the four tools, or `Other` with the failures ("yt-dlp: ...",
  // "deno: ...", "ffmpeg: ...") joined by "; ". An unusable proxy fails before any lookup.
  std::expected<tools::ToolsStatus, errors::VideoError> install_video_tool(const tools::ToolProgressSink& progress,
                                                                          std::stop_token stop = {}) const;
  // Brings the managed yt-dlp to the latest release of its channel, holding the install lock
  // throughout. A system or custom copy is `NotManaged` (nothing fetched or run); a managed copy
  // that runs and whose installed digest is the published one is `UpToDate`; else the release is
  // installed (`Updated`). Sends no progress.
  std::expected<tools::ToolUpdate, errors::VideoError> update_ytdlp(std::stop_token stop = {}) const;
  // Under the install lock: ffmpeg and ffprobe installed unless both are found. The caller's
  // quick check without the lock is `ffmpeg_available`.
  std::expected<void, errors::VideoError> install_ffmpeg_when_missing(const tools::ToolProgressSink& progress,
                                                                     std::stop_token stop = {}) const;

 private:
  VideoTools(std::filesystem::path tools_dir, VideoConfig config, VideoToolsOptions options);

  std::filesystem::path tools_dir_;
  std::shared_ptr<const platform::Environment> environment_;
  std::filesystem::path temp_folder_;
  const concurrency::Clock* clock_;
  mutable std::shared_mutex config_mutex_;  // "video config lock": held only to copy or replace
  VideoConfig config_;
  mutable VersionCache versions_;
  releases::ToolSources sources_;
  std::shared_ptr<concurrency::ByteSemaphore> install_lock_ = concurrency::ByteSemaphore::create(1);
};

// The digest of the managed yt-dlp as installed: the install record's `sha256` when the record
// names an existing program file, else the SHA-256 of {tools}/yt-dlp; none when that cannot be
// read. Blocking.
std::optional<std::string> installed_ytdlp_sha256(const std::filesystem::path& tools_dir);

}  // namespace nuvex::video::service
