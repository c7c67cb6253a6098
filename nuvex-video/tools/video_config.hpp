#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nuvex::video::tools {

// The video tools' configuration: a plain value, copied freely. Every operation of the video
// tools works on one snapshot of it, taken when the operation starts.
struct VideoConfig {
  std::vector<std::string> extra_args;                 // appended to every download command line
  std::optional<std::filesystem::path> ytdlp_path;     // custom yt-dlp: a program or its folder
  std::optional<std::filesystem::path> ffmpeg_path;    // custom ffmpeg: a program or its folder; ffprobe beside it
  std::optional<std::filesystem::path> deno_path;      // custom deno (the settings never set it)
  std::optional<std::string> cookies_from_browser;     // "--cookies-from-browser"
  std::optional<std::string> user_agent;               // fallback user agent of the tool and direct requests
  std::optional<std::string> proxy;                    // proxy URL, without user name and password
  std::optional<std::string> preferred_codec;          // the quality choices' preferred codec
  bool ytdlp_nightly = true;                           // the yt-dlp installer's channel: nightly or stable
  bool use_system_ffmpeg = true;                       // a working ffmpeg on PATH stays in use
  bool remove_stream_files = true;                     // copied into accelerated download plans
  std::uint8_t concurrent_fragments = 8;               // the tool's and the plans' fragment count
  friend bool operator==(const VideoConfig&, const VideoConfig&) = default;
};

}  // namespace nuvex::video::tools
