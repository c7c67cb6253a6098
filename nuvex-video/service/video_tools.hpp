#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/service/version_cache.hpp"
#include "nuvex-video/tools/locate_tool.hpp"
#include "nuvex-video/tools/tool_kind.hpp"
#include "nuvex-video/tools/tool_status.hpp"
#include "nuvex-video/tools/video_config.hpp"

namespace nuvex::video::records {
struct Choice;
struct VideoInfo;
enum class Container;
}  // namespace nuvex::video::records

// The one shared object through which the program uses the external video tools: where the
// managed copies live, the current configuration, and the versions already read. Every operation
// takes one snapshot of the configuration when it starts. The operations that run a tool block the
// calling thread and end early on their stop token (a tool still running is killed).
namespace nuvex::video::service {

using tools::ToolKind;
using tools::VideoConfig;

// The located tools for one command line.
struct ToolPaths {
  std::optional<std::filesystem::path> ytdlp;
  std::optional<std::filesystem::path> ffmpeg;
  std::optional<std::filesystem::path> ffprobe;
  std::optional<std::filesystem::path> deno;  // only when the yt-dlp found may use it
  friend bool operator==(const ToolPaths&, const ToolPaths&) = default;
};

// How long a version probe may run.
inline constexpr std::chrono::seconds kVersionProbeLimit{60};

struct VideoToolsOptions {
  // Where PATH is read; none: the process environment.
  std::shared_ptr<const platform::Environment> environment;
  // The clock of the version probe's time limit.
  const concurrency::Clock* clock = &concurrency::steady_clock();
};

class VideoTools {
 public:
  // The service for the tools folder, starting with `config`.
  static std::shared_ptr<VideoTools> create(std::filesystem::path tools_dir, VideoConfig config,
                                            VideoToolsOptions options = {});
  VideoTools(const VideoTools&) = delete;
  VideoTools& operator=(const VideoTools&) = delete;

  const std::filesystem::path& tools_dir() const { return tools_dir_; }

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
  // The four paths for a command line; deno left out when the cached version of yt-dlp is too
  // old for it. Starts nothing.
  ToolPaths tool_paths() const;
  // Reads the version of a custom or system yt-dlp into the cache (never runs the managed copy),
  // so that tool_paths can decide about deno.
  void warm_ytdlp_version(std::stop_token stop = {}) const;

 private:
  VideoTools(std::filesystem::path tools_dir, VideoConfig config, VideoToolsOptions options);

  std::filesystem::path tools_dir_;
  std::shared_ptr<const platform::Environment> environment_;
  const concurrency::Clock* clock_;
  mutable std::shared_mutex config_mutex_;  // "video config lock": held only to copy or replace
  VideoConfig config_;
  mutable VersionCache versions_;
};

}  // namespace nuvex::video::service
