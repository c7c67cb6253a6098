#pragma once

#include <expected>
#include <string>
#include <vector>

#include "nuvex-base/json/value.hpp"
#include "nuvex-video/tools/tool_status.hpp"

// Making the video tools ready: installing what is missing and updating the video tool. The tool
// installer brings the real work; until then both fail with "not available in this build".
namespace nuvex::core::manager::core {

class Core;

// A tool operation's failure: its own message, then what caused it, outermost first.
struct ToolFailure {
  std::string message;
  std::vector<std::string> causes;
  // The message, then ": " and each cause in order.
  std::string chained() const;
  friend bool operator==(const ToolFailure&, const ToolFailure&) = default;
};

// What video tools that can bring yt-dlp up to date implement besides `VideoTools`.
class YtDlpUpdater {
 public:
  virtual ~YtDlpUpdater() = default;
  // The outcome as the JSON of a tool update: {"status": "upToDate", "version"},
  // {"status": "updated", "from", "to"} or {"status": "notManaged", "source", "path"}.
  virtual std::expected<json::Value, ToolFailure> update_ytdlp() = 0;
};

// Installs or updates yt-dlp, deno, ffmpeg and ffprobe in the `tools` folder; the tools' status.
std::expected<video::tools::ToolsStatus, std::string> ensure_tools(Core& core);

// Updates the managed yt-dlp to the newest release of the configured channel, through the Core's
// `YtDlpUpdater` of its options: the tool update's JSON, or the failure with its
// causes.
std::expected<json::Value, ToolFailure> update_ytdlp(Core& core);

}  // namespace nuvex::core::manager::core
