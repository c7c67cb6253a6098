/*
 * Builds the ffmpeg command line for either pass of a video shrink. Both passes share the stream
 * choice, filters and x264 settings for the picture, since the second relies on statistics of the
 * same frames; they part only where the first discards its output and the second adds sound and
 * the mp4 container. ffmpeg applies options to the output that follows them, so the output has to
 * be appended last.
 */
#include "nuvex-video/media/shrink/two_pass_args.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <vector>

namespace nuvex::video::media::shrink {

using convert::append;
using convert::ArgList;

// The buffer holds even the longest fixed form of a double, over 300 digits. to_chars ignores the
// locale, so the separator is a point, as ffmpeg expects.
std::string plain_decimal(double value) {
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

namespace {

std::string size_filter(const MediaFile& file, const ShrinkPlan& plan) {
  if (file.width && file.height && plan.width && plan.height) {
    const std::uint32_t source_short = std::min(*file.width, *file.height);
    const std::uint32_t wanted = std::min(*plan.width, *plan.height);
    if (source_short > 0 && wanted < source_short) {
      // The orientation is read from the frame itself while filtering. The short side gets the
      // wanted size and -2 lets ffmpeg derive an even long side: 1920×1080 with 480 becomes
      // 854×480.
      return fmt::format("scale=w='if(gte(iw,ih),-2,min({0},iw))':h='if(gte(iw,ih),min({0},ih),-2)'", wanted);
    }
  }
  // The yuv420p output needs even sides: 1279×719 is cut to 1278×718.
  return "scale=trunc(iw/2)*2:trunc(ih/2)*2";
}

}  // namespace

ArgList build_two_pass_args(const MediaFile& file, const ShrinkPlan& plan, int pass, std::uint32_t video_kbps,
                            const std::filesystem::path& pass_log_prefix, const std::filesystem::path& output) {
  ArgList args = convert::begin_args(file.path);
  append(args, {"-map", "0:v:0"});
  const bool second = pass == 2;
  if (second && file.has_audio) append(args, {"-map", "0:a:0"});
  std::vector<std::string> filters{size_filter(file, plan)};
  // The margin avoids resampling for a trifle: 30.3 against a planned 30 is left alone, 60 is not.
  if (plan.fps && file.fps && *file.fps > *plan.fps + 0.5) filters.push_back("fps=" + plain_decimal(*plan.fps));
  convert::add_video_filters(args, filters);
  append(args, {"-c:v", "libx264", "-preset", "medium", "-b:v"});
  args.push_back(convert::kbps_arg(video_kbps));
  append(args, {"-pass:v"});
  args.push_back(std::to_string(pass));
  append(args, {"-passlogfile:v"});
  args.push_back(convert::path_arg(pass_log_prefix));
  append(args, {"-pix_fmt", "yuv420p"});
  // Anything that changes the frames must be added above this return, or the two passes would see
  // different pictures.
  if (!second) {
    append(args, {"-an", "-sn", "-dn", "-f", "null", "-"});
    return args;
  }
  if (file.has_audio) {
    append(args, {"-c:a", "aac", "-b:a"});
    args.push_back(convert::kbps_arg(plan.audio_kbps.value_or(96)));
    append(args, {"-ac", "2"});
  }
  // faststart moves the index to the front of the file, so playback can begin before all of it has
  // loaded.
  append(args, {"-sn", "-dn", "-map_chapters", "-1", "-movflags", "+faststart", "-f", "mp4"});
  args.push_back(convert::path_arg(output));
  return args;
}

}  // namespace nuvex::video::media::shrink
