#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "nuvex-base/json/enumeration.hpp"

namespace nuvex::video::tools {

// The external tools the application runs, in this order.
enum class ToolKind : std::uint8_t { yt_dlp, ffmpeg, ffprobe, deno };

inline constexpr std::array<ToolKind, 4> kToolKinds = {ToolKind::yt_dlp, ToolKind::ffmpeg, ToolKind::ffprobe,
                                                       ToolKind::deno};

constexpr auto json_enum(std::type_identity<ToolKind>) {
  return json::enumeration<ToolKind>("ToolKind", {{ToolKind::yt_dlp, "ytDlp"},
                                                  {ToolKind::ffmpeg, "ffmpeg"},
                                                  {ToolKind::ffprobe, "ffprobe"},
                                                  {ToolKind::deno, "deno"}});
}

// What the user reads: "yt-dlp", "ffmpeg", "ffprobe", "deno".
std::string_view tool_name(ToolKind kind);

// What follows a tool's name in its program file's name: nothing here (".exe" on Windows).
inline constexpr std::string_view kProgramSuffix = "";

// The tool's program file name: its name and kProgramSuffix ("yt-dlp", "ffmpeg", ...).
std::string tool_exe_name(ToolKind kind);

}  // namespace nuvex::video::tools
