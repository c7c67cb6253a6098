/*
 * Resolves where a managed tool's program file lies, preferring the recorded yt-dlp build and
 * otherwise joining the folder and the program name.
 */
#include "nuvex-video/tools/tools_folder.hpp"

#include <system_error>

#include "nuvex-video/tools/install_record.hpp"

namespace nuvex::video::tools {

std::filesystem::path managed_tool_path(const std::filesystem::path& tools_folder, ToolKind kind) {
  return tools_folder / tool_exe_name(kind);
}

std::filesystem::path managed_tool_candidate(const std::filesystem::path& tools_folder, ToolKind kind) {
  if (kind == ToolKind::yt_dlp) {
    if (auto record = read_ytdlp_install(tools_folder)) {
      auto program = tools_folder / record->dir / record->exe;
      std::error_code error;
      // The error_code overload keeps a failed query from throwing; a failure, a missing file or a
      // folder all lead to the plain path below.
      const auto status = std::filesystem::status(program, error);
      if (!error && std::filesystem::exists(status) && !std::filesystem::is_directory(status)) return program;
    }
  }
  return managed_tool_path(tools_folder, kind);
}

}  // namespace nuvex::video::tools
