#pragma once

#include <filesystem>
#include <optional>

namespace nuvex::video::command_line {

// The located tools for one command line.
struct ToolPaths {
  std::optional<std::filesystem::path> ytdlp;
  std::optional<std::filesystem::path> ffmpeg;
  std::optional<std::filesystem::path> ffprobe;
  std::optional<std::filesystem::path> deno;  // only when the yt-dlp found may use it
  friend bool operator==(const ToolPaths&, const ToolPaths&) = default;
};

}  // namespace nuvex::video::command_line
