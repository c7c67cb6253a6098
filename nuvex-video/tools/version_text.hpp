#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "nuvex-video/tools/tool_kind.hpp"

// Reading a tool's version from what it prints for its version switch. Pure.
namespace nuvex::video::tools {

// The version switch: "--version" for yt-dlp and deno, "-version" for ffmpeg and ffprobe.
std::string_view version_argument(ToolKind kind);

// The version on the first line of `output` that is not blank (trimmed of Unicode white space):
// yt-dlp the line itself; ffmpeg and ffprobe the word after the word "version" (the whole line
// when no word is "version", none when it is the last); deno the second word.
std::optional<std::string> parse_tool_version(std::string_view output, ToolKind kind);

// The oldest yt-dlp accepted: "2025.11.12".
inline constexpr std::string_view kOldestYtdlp = "2025.11.12";

// False only for a version whose trimmed text begins with a date written YYYY.MM.DD (ASCII digits)
// earlier than kOldestYtdlp; no version, or a text of another form, is acceptable.
bool ytdlp_version_ok(const std::optional<std::string>& version);

}  // namespace nuvex::video::tools
