#pragma once

#include <expected>
#include <filesystem>
#include <stop_token>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/tools/tool_progress.hpp"

namespace nuvex::video::releases {
struct ToolClients;
struct ToolSources;
}

// The tools that come as a release archive. Each sends its start report, finds the release and
// the archive's digest, logs "installing {tool}" with `tag` and `asset`, and runs
// `install_tool_archive`; a stop between steps is `VideoError::Cancelled`.
namespace nuvex::video::installs {

using errors::VideoError;

// deno from the latest release of its repository (no fallback tag): the digest is the first
// 64-digit word of the asset's ".sha256sum" file. Returns {tools}/deno, replaced when present.
std::expected<std::filesystem::path, VideoError> install_deno(const releases::ToolClients& clients,
                                                              const releases::ToolSources& sources,
                                                              const std::filesystem::path& tools_dir,
                                                              const tools::ToolProgressSink& progress,
                                                              std::stop_token stop = {});

// ffmpeg and ffprobe together from the build repository's latest release, or the release tagged
// "latest" when the lookup fails; the digest is the asset's line of "checksums.sha256" (exact
// name or last part). Both programs are replaced, or neither when the archive lacks one.
std::expected<void, VideoError> install_ffmpeg(const releases::ToolClients& clients, const releases::ToolSources& sources,
                                               const std::filesystem::path& tools_dir,
                                               const tools::ToolProgressSink& progress, std::stop_token stop = {});

}  // namespace nuvex::video::installs
