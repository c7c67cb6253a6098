#pragma once

#include <array>
#include <string_view>

namespace nuvex::video::ffmpeg {

// The arguments the media tools' ffmpeg commands begin with: no banner, no keyboard, the output
// overwritten without asking, only errors on standard error, and the machine-readable progress
// blocks on standard output, where run_ffmpeg reads them.
inline constexpr std::array<std::string_view, 8> FFMPEG_BASE_ARGS{
    "-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-nostats", "-progress", "pipe:1"};

}  // namespace nuvex::video::ffmpeg
