#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "nuvex-video/media/ffmpeg_inputs.hpp"
#include "nuvex-video/postprocess/post_args.hpp"

namespace nuvex::video::postprocess {

// The input files of the run, as the job found or made them.
struct PostInputs {
  std::filesystem::path main{};  // the downloaded file; the audio's source in the audio shape
  std::vector<media::SubtitleInput> subtitles{};  // present on disk, in embedding order
  std::vector<std::string> cut_args{};            // output options used only with a section
  std::optional<std::filesystem::path> audio{};   // a separate audio file to merge (video shape)
  std::optional<std::filesystem::path> cover{};
  std::optional<std::filesystem::path> metadata_file{};  // the FFMETADATA file
};

// The complete ffmpeg argument list (without the program) of the one run that makes `output`:
// the video shape (streams copied into the container, a separate audio, a cut, subtitles, the
// cover, tags and chapters) or, with `audio_extract`, the audio shape. Pure; cannot fail.
std::vector<std::string> build_postprocess_args(const PostArgs& args, const PostInputs& inputs,
                                                const std::filesystem::path& output);

// "-map_metadata" t when there are tags, then "-map_chapters" t when chapters are allowed, on and
// not empty; otherwise "-map_chapters" "-1", so no input's chapters reach the output.
void push_metadata_maps(std::vector<std::string>& list, const PostArgs& args, std::optional<std::size_t> metadata_input,
                        bool chapters_allowed);

// Seconds with exactly three decimals, locale-free, never "-0.000".
std::string seconds_text(double seconds);

}  // namespace nuvex::video::postprocess
