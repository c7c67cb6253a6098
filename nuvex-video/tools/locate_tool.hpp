#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "nuvex-base/platform/environment.hpp"
#include "nuvex-video/tools/tool_kind.hpp"
#include "nuvex-video/tools/tool_status.hpp"
#include "nuvex-video/tools/video_config.hpp"

// Which program file is used for a tool, and why. Reads file metadata and the environment only;
// starts nothing, writes nothing, never fails.
namespace nuvex::video::tools {

// Where a tool was found: `path` is absent exactly when `source` is missing; `note` is there when
// the tool is missing and when a custom path was set but could not be used.
struct ToolLocation {
  std::optional<std::filesystem::path> path;
  ToolSource source = ToolSource::missing;
  std::optional<std::string> note;
  friend bool operator==(const ToolLocation&, const ToolLocation&) = default;
};

// The custom path of the configuration (for ffprobe the program beside, or in, the custom
// ffmpeg), then the managed copy in the tools folder, then PATH.
ToolLocation locate_tool(const std::filesystem::path& tools_folder, const VideoConfig& config, ToolKind kind,
                         const platform::Environment& environment);

// The first entry of PATH (split at ":") holding `program` as a regular file the user may execute.
// An empty or relative entry names the current folder, which must not decide what runs: it is
// skipped. None when PATH is unset.
std::optional<std::filesystem::path> find_on_path(std::string_view program, const platform::Environment& environment);

}  // namespace nuvex::video::tools
