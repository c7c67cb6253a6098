/*
 * Supplies a tool set that reports each tool as not found, and the search that picks ffmpeg's path
 * out of a status list.
 */
#include "nuvex-core/manager/core/video_tools.hpp"

namespace nuvex::core::manager::core {

namespace {
class NoVideoTools final : public VideoTools {
 public:
  std::vector<ToolStatus> status() override { return {{"yt-dlp", {}}, {"ffmpeg", {}}, {"ffprobe", {}}, {"deno", {}}}; }
};
}  // namespace

std::shared_ptr<VideoTools> no_video_tools(const std::filesystem::path& /*tools_dir*/) {
  return std::make_shared<NoVideoTools>();
}

std::optional<std::filesystem::path> ffmpeg_path_of(const std::vector<ToolStatus>& tools) {
  for (const ToolStatus& tool : tools) {
    // An entry with an empty path counts as not found, and the search goes on to the next one.
    if (tool.name == "ffmpeg" && tool.path && !tool.path->empty()) return tool.path;
  }
  return std::nullopt;
}

}  // namespace nuvex::core::manager::core
