#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The external video tools as the Core sees them: where each one is now. The video driver brings
// the real implementation; until then the Core runs with a stand-in that finds none.
namespace nuvex::core::manager::core {

struct ToolStatus {
  std::string name;                           // "yt-dlp", "ffmpeg", "ffprobe", "deno"
  std::optional<std::filesystem::path> path;  // none while the tool is not found
};

class VideoTools {
 public:
  virtual ~VideoTools() = default;
  // The four tools in the order yt-dlp, ffmpeg, ffprobe, deno. May start the tools; never fails.
  virtual std::vector<ToolStatus> status() = 0;
};

// Makes the tools for the `tools` folder of the data folder.
using VideoToolsFactory = std::function<std::shared_ptr<VideoTools>(const std::filesystem::path& tools_dir)>;

// The stand-in: every tool not found.
std::shared_ptr<VideoTools> no_video_tools(const std::filesystem::path& tools_dir);

// The path of the ffmpeg entry of a status list; none when ffmpeg is not found.
std::optional<std::filesystem::path> ffmpeg_path_of(const std::vector<ToolStatus>& tools);

}  // namespace nuvex::core::manager::core
