/*
 * Turns the shared --tools-dir and --ytdlp options into a tool service, falling back to the data
 * folder when no folder is given.
 */
#include "tool_service.hpp"

#include "nuvex-base/platform/data_folder.hpp"
#include "nuvex-base/platform/environment.hpp"

namespace vandu_video_tools {

std::filesystem::path tools_dir_or_default(const std::string& tools_dir) {
  if (!tools_dir.empty()) return tools_dir;
  const nuvex::platform::ProcessEnvironment env;
  return nuvex::platform::app_data_dir(env, nuvex::platform::program_dir()) / "tools";
}

std::shared_ptr<nuvex::video::service::VideoTools> service_for(const std::string& tools_dir,
                                                               const std::optional<std::string>& ytdlp) {
  nuvex::video::tools::VideoConfig config;
  if (ytdlp) config.ytdlp_path = *ytdlp;
  // A relative folder is resolved against the current directory here, so "t" given in /work
  // becomes /work/t.
  return nuvex::video::service::VideoTools::create(std::filesystem::absolute(tools_dir_or_default(tools_dir)),
                                                   std::move(config));
}

// CLI11 writes to these variables during the parse, so the caller has to keep both alive until
// then.
void add_tool_options(CLI::App* command, std::string& tools_dir, std::optional<std::string>& ytdlp) {
  command->add_option("--tools-dir", tools_dir, "the folder of the managed copies (default: the data folder's tools)");
  command->add_option("--ytdlp", ytdlp, "a custom yt-dlp: the program or its folder");
}

}  // namespace vandu_video_tools
