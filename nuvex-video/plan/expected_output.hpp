#pragma once

#include <filesystem>
#include <string_view>

#include "nuvex-video/records/choice.hpp"
#include "nuvex-video/records/output_options.hpp"
#include "nuvex-video/records/video_info.hpp"

namespace nuvex::video::plan {

// The extension of a choice's finished file: the audio format (the choice's, else the options')
// for an audio choice, the container for a video choice.
std::string_view target_extension(const records::Choice& choice, const records::OutputOptions& options);

// Where the finished file goes: the output folder joined with the file template rendered for the
// video with that extension.
std::filesystem::path expected_output_path(const records::VideoInfo& video, const records::Choice& choice,
                                           const records::OutputOptions& options);

}  // namespace nuvex::video::plan
