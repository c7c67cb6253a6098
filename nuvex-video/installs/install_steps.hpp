#pragma once

#include <expected>
#include <filesystem>
#include <string_view>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/tools/tool_progress.hpp"

// Steps every tool install shares.
namespace nuvex::video::installs {

// The log target of every install.
inline constexpr std::string_view kInstallLog = "nuvex_video::tools";

// The tools folder with its missing parents; the system's error as `VideoError::Io`.
std::expected<void, errors::VideoError> create_tools_folder(const std::filesystem::path& tools_dir);

// What a stop between two steps of an install ends it with.
inline std::unexpected<errors::VideoError> cancelled() {
  return std::unexpected(errors::VideoError(errors::VideoError::Cancelled{}));
}

// A step's own report: 0 bytes, no total (start, unpacking, completion).
inline void report_step(const tools::ToolProgressSink& progress, tools::ToolKind tool) {
  progress(tools::ToolProgress{tool, 0, std::nullopt});
}

}  // namespace nuvex::video::installs
