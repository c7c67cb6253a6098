/*
 * Builds the argument list for one try at making a sound or a picture smaller. The caller chooses
 * the bit rate, or the size cap and level; nothing is remembered between calls, so a further try
 * needs a new list.
 */
#include "nuvex-video/media/convert/shrink_encode_args.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace nuvex::video::media::convert {

namespace {
// Below this rate music is encoded in mono.
constexpr std::uint32_t kStereoFloorKbps = 48;
// Both tables are indexed by effort and shrink the file step by step: libwebp's quality falls,
// while mjpeg's quantiser rises.
constexpr std::array<std::string_view, 3> kWebpQuality{"85", "75", "60"};
constexpr std::array<std::string_view, 3> kJpegQuantiser{"3", "5", "8"};
}  // namespace

ArgList build_audio_shrink_args(const MediaFile& file, std::string_view extension, std::uint32_t kbps,
                                const std::filesystem::path& output) {
  ArgList args = begin_args(file.path);
  append(args, {"-map", "0:a:0", "-vn", "-sn", "-dn"});
  const bool m4a = extension == "m4a";
  // "-b:a" is left open here, so the rate must be the very next argument.
  append(args, {"-c:a", m4a ? "aac" : "libmp3lame", "-b:a"});
  args.push_back(kbps_arg(kbps));
  // 47 gives mono, while 48 leaves the channels as ffmpeg picks them.
  if (kbps < kStereoFloorKbps) append(args, {"-ac", "1"});
  if (m4a) {
    append(args, {"-movflags", "+faststart", "-f", "ipod"});
  } else {
    append(args, {"-id3v2_version", "3", "-f", "mp3"});
  }
  args.push_back(path_arg(output));
  return args;
}

ArgList build_image_shrink_args(const MediaFile& file, std::string_view extension, std::optional<std::uint32_t> cap,
                                unsigned level, const std::filesystem::path& output) {
  // Keeps the index inside the three-entry tables: level 5 reads entry 2.
  const unsigned effort = std::min(level, 2u);
  ArgList args = begin_args(file.path);
  std::vector<std::string> filters;
  // The suffix is one more option of the same scale filter, so it is joined to the text and not
  // added as a filter of its own.
  if (cap) filters.push_back(long_side_scale(*cap) + ":flags=lanczos");
  if (extension == "webp") {
    add_video_filters(args, filters);
    append(args, {"-frames:v", "1", "-c:v", "libwebp", "-quality", kWebpQuality[effort], "-f", "webp"});
  } else {
    if (file.has_alpha) filters.emplace_back(kOverWhiteFilter);
    filters.emplace_back(kJpegPixelFilter);
    add_video_filters(args, filters);
    append(args, {"-frames:v", "1", "-update", "1", "-c:v", "mjpeg", "-q:v", kJpegQuantiser[effort], "-f", "image2"});
  }
  append(args, {"-map_metadata", "-1"});
  args.push_back(path_arg(output));
  return args;
}

}  // namespace nuvex::video::media::convert
