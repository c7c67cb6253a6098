/*
 * Adds input files to an ffmpeg argument list and numbers them. The numbers match ffmpeg's own
 * only while every "-i" of a list goes through the same counter.
 */
#include "nuvex-video/media/ffmpeg_inputs.hpp"

namespace nuvex::video::media {

std::size_t add_ffmpeg_input(std::size_t& counter, std::vector<std::string>& args, const std::filesystem::path& path,
                             const std::vector<std::string_view>& options) {
  // Options go before "-i" because ffmpeg applies them to the input that follows.
  for (std::string_view option : options) args.emplace_back(option);
  args.emplace_back("-i");
  args.push_back(path.string());
  return counter++;
}

std::vector<SubtitleMap> subtitle_inputs(const std::vector<SubtitleInput>& subtitles, std::size_t& counter,
                                         std::vector<std::string>& args) {
  std::vector<SubtitleMap> maps;
  maps.reserve(subtitles.size());
  for (const SubtitleInput& subtitle : subtitles) {
    // With the counter at 1, two subtitles get 1 and 2 and leave it at 3.
    const std::size_t input = add_ffmpeg_input(counter, args, subtitle.path);
    maps.push_back({subtitle.language, input, subtitle.title});
  }
  return maps;
}

}  // namespace nuvex::video::media
