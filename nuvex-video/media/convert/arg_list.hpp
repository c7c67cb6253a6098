#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The pieces every media ffmpeg command line is made of.
namespace nuvex::video::media::convert {

using ArgList = std::vector<std::string>;

// A path as an argument: its own bytes, which is what ffmpeg opens (a text with U+FFFD in place
// of bytes that are not UTF-8 would name another file: the input not found, the output written
// where nothing looks for it and never cleaned up).
std::string path_arg(const std::filesystem::path& path);

// FFMPEG_BASE_ARGS, then "-i" and the input path.
ArgList begin_args(const std::filesystem::path& input);

void append(ArgList& args, std::initializer_list<std::string_view> more);

// A rate argument: the number in decimal followed by "k" (192 gives "192k").
std::string kbps_arg(std::uint32_t kbps);

// Drops the empty filters; when any remain, appends "-vf" and them joined by ",".
void add_video_filters(ArgList& args, const std::vector<std::string>& filters);

// The scale filter that makes the longer side at most `cap` (never larger than the source) and
// the other side follow the aspect ratio, made even.
std::string long_side_scale(std::uint32_t cap);

// The jpg filters: transparent parts laid over white (inverted colours multiplied by the alpha,
// then inverted back), then the full-range 4:2:0 pixels mjpeg writes.
inline constexpr std::string_view kOverWhiteFilter = "format=rgba,negate,premultiply=inplace=1,negate";
inline constexpr std::string_view kJpegPixelFilter = "format=yuvj420p";

}  // namespace nuvex::video::media::convert
