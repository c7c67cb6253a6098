/*
 * Builds the yt-dlp command lines for probing and downloading by joining the tool paths to the
 * caller's inputs. Both methods take the settings as a parameter instead of calling config(), so
 * paths and options come from the same values.
 */
#include "nuvex-video/command_line/ytdlp_args.hpp"
#include "nuvex-video/service/video_tools.hpp"

namespace nuvex::video::service {

std::vector<std::string> VideoTools::probe_args(std::string_view page_address, const records::RequestContext& context,
                                                const std::optional<std::filesystem::path>& cookie_file,
                                                const std::vector<std::string>& probe_args,
                                                const VideoConfig& snapshot) const {
  // Here probe_args is the parameter, which hides the method of the same name.
  return command_line::probe_command_line(tool_paths(snapshot), snapshot, page_address, context, cookie_file, probe_args);
}

std::vector<std::string> VideoTools::download_args(const command_line::YtDlpRun& run,
                                                   const std::optional<std::filesystem::path>& cookie_file,
                                                   const VideoConfig& snapshot) const {
  return command_line::download_command_line(tool_paths(snapshot), snapshot, run, cookie_file);
}

}  // namespace nuvex::video::service
