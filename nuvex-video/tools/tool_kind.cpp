/*
 * Maps each tool kind to its fixed display name and builds the program file name from that.
 */
#include "nuvex-video/tools/tool_kind.hpp"

namespace nuvex::video::tools {

std::string_view tool_name(ToolKind kind) {
  switch (kind) {
    case ToolKind::yt_dlp:
      return "yt-dlp";
    case ToolKind::ffmpeg:
      return "ffmpeg";
    case ToolKind::ffprobe:
      return "ffprobe";
    case ToolKind::deno:
      return "deno";
  }
  // Reached only by a value outside the enumeration, since every enumerator returns above.
  return "tool";
}

std::string tool_exe_name(ToolKind kind) { return std::string(tool_name(kind)) + std::string(kProgramSuffix); }

}  // namespace nuvex::video::tools
