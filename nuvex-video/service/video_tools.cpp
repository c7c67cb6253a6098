/*
 * Sets up the shared tools object and answers where each tool is. Methods that look up several
 * tools copy the configuration once and pass that copy to `locate`, so their answers agree even if
 * `set_config` runs meanwhile. `ffmpeg_needs_install` and `check_ytdlp_version` may run a program
 * through `tool_version`, whereas `tool_paths` reads only the cache, which `warm_ytdlp_version`
 * can fill beforehand.
 */
#include "nuvex-video/service/video_tools.hpp"

#include <mutex>
#include <utility>

#include "nuvex-video/command_line/cookie_file.hpp"
#include "nuvex-video/command_line/video_temp_folder.hpp"
#include "nuvex-video/service/version_file.hpp"
#include "nuvex-video/tools/leftovers.hpp"
#include "nuvex-video/tools/version_text.hpp"

namespace nuvex::video::service {

std::shared_ptr<VideoTools> VideoTools::create(std::filesystem::path tools_dir, VideoConfig config,
                                               VideoToolsOptions options) {
  // Must come before the next line, which moves `tools_dir` away.
  tools::cleanup_tool_leftovers(tools_dir);
  // The constructor is private, so `make_shared` could not call it. The cookie files are cleared
  // afterwards because the constructor works out `temp_folder_`.
  std::shared_ptr<VideoTools> tools(new VideoTools(std::move(tools_dir), std::move(config), std::move(options)));
  command_line::remove_stale_cookie_files(tools->temp_folder_);
  return tools;
}

// Members are initialised in the order the class declares them: `environment_` must stay declared
// before `temp_folder_`, whose initialiser reads it.
VideoTools::VideoTools(std::filesystem::path tools_dir, VideoConfig config, VideoToolsOptions options)
    : tools_dir_(std::move(tools_dir)),
      environment_(options.environment ? std::move(options.environment)
                                       : std::make_shared<platform::ProcessEnvironment>()),
      temp_folder_(command_line::video_temp_folder(*environment_)),
      clock_(options.clock ? options.clock : &concurrency::steady_clock()),
      config_(std::move(config)),
      versions_(std::move(options.versions_file)),
      sources_(std::move(options.sources)) {}

VideoConfig VideoTools::config() const {
  std::shared_lock lock(config_mutex_);
  return config_;
}

void VideoTools::set_config(VideoConfig config) {
  // Declared outside the locked block, so the old configuration is destroyed after the lock is
  // released and readers do not wait for that.
  VideoConfig old;
  {
    std::unique_lock lock(config_mutex_);
    old = std::exchange(config_, std::move(config));
  }
}

tools::ToolLocation VideoTools::locate(ToolKind kind, const VideoConfig& snapshot) const {
  return tools::locate_tool(tools_dir_, snapshot, kind, *environment_);
}

std::expected<std::filesystem::path, errors::VideoError> VideoTools::require_tool(ToolKind kind) const {
  tools::ToolLocation location = locate(kind, config());
  if (!location.path) return std::unexpected(errors::VideoError::ToolMissing{kind});
  return std::move(*location.path);
}

bool VideoTools::ffmpeg_available() const {
  const VideoConfig snapshot = config();
  return locate(ToolKind::ffmpeg, snapshot).path && locate(ToolKind::ffprobe, snapshot).path;
}

bool VideoTools::ffmpeg_needs_install(std::stop_token stop) const {
  const VideoConfig snapshot = config();
  const tools::ToolLocation ffmpeg = locate(ToolKind::ffmpeg, snapshot);
  const tools::ToolLocation ffprobe = locate(ToolKind::ffprobe, snapshot);
  if (!ffprobe.path || !ffmpeg.path) return true;
  if (ffmpeg.source != tools::ToolSource::system) return false;
  // A wait ended by `stop` also gives no version, and so counts as true here.
  return !tool_version(*ffmpeg.path, ToolKind::ffmpeg, std::move(stop));
}

bool VideoTools::check_ytdlp_version(const std::filesystem::path& program, std::stop_token stop) const {
  return tools::ytdlp_version_ok(tool_version(program, ToolKind::yt_dlp, std::move(stop)));
}

ToolPaths VideoTools::tool_paths(const VideoConfig& snapshot) const {
  ToolPaths paths;
  paths.ytdlp = locate(ToolKind::yt_dlp, snapshot).path;
  // A version that is not cached does not count as too old, so deno is still located; the same
  // holds when no yt-dlp is found.
  const bool too_old = paths.ytdlp && !tools::ytdlp_version_ok(cached_tool_version(*paths.ytdlp));
  paths.ffmpeg = locate(ToolKind::ffmpeg, snapshot).path;
  paths.ffprobe = locate(ToolKind::ffprobe, snapshot).path;
  if (!too_old) paths.deno = locate(ToolKind::deno, snapshot).path;
  return paths;
}

void VideoTools::warm_ytdlp_version(std::stop_token stop) const {
  const tools::ToolLocation ytdlp = locate(ToolKind::yt_dlp, config());
  // The result is dropped; the call is made for the cache entry it leaves behind.
  if (ytdlp.path && ytdlp.source != tools::ToolSource::managed)
    (void)tool_version(*ytdlp.path, ToolKind::yt_dlp, std::move(stop));
}

std::expected<concurrency::BytePermit, errors::VideoError> VideoTools::lock_installs(std::stop_token stop) const {
  // The semaphore is created with one permit, so taking one excludes other holders.
  auto permit = install_lock_->acquire_many(1, std::move(stop));
  if (!permit) return std::unexpected(errors::VideoError(errors::VideoError::Cancelled{}));
  // The permit moves to the caller, whose scope decides how long the lock is held.
  return std::move(*permit);
}

}  // namespace nuvex::video::service
