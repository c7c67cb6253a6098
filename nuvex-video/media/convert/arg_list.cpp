/*
 * Builds ffmpeg argument lists from the front: begin_args starts one, append and add_video_filters
 * add to its end. Whatever is added after the input and before the output path applies to the
 * output.
 */
#include "nuvex-video/media/convert/arg_list.hpp"

#include <fmt/format.h>

#include "nuvex-video/ffmpeg/base_args.hpp"

namespace nuvex::video::media::convert {

std::string path_arg(const std::filesystem::path& path) { return path.native(); }

ArgList begin_args(const std::filesystem::path& input) {
  ArgList args(ffmpeg::FFMPEG_BASE_ARGS.begin(), ffmpeg::FFMPEG_BASE_ARGS.end());
  args.emplace_back("-i");
  args.push_back(path_arg(input));
  return args;
}

void append(ArgList& args, std::initializer_list<std::string_view> more) {
  for (const std::string_view a : more) args.emplace_back(a);
}

std::string kbps_arg(std::uint32_t kbps) { return fmt::format("{}k", kbps); }

void add_video_filters(ArgList& args, const std::vector<std::string>& filters) {
  std::string joined;
  for (const std::string& f : filters) {
    if (f.empty()) continue;
    if (!joined.empty()) joined += ',';
    joined += f;
  }
  if (joined.empty()) return;
  args.emplace_back("-vf");
  args.push_back(std::move(joined));
}

std::string long_side_scale(std::uint32_t cap) {
  // The -2 makes ffmpeg work out that side as an even number: a 1920x1080 source with cap 640 gets
  // w=640 and h=-2, so 640x360.
  return fmt::format("scale=w='if(gte(iw,ih),min({0},iw),-2)':h='if(gte(iw,ih),-2,min({0},ih))'", cap);
}

}  // namespace nuvex::video::media::convert
