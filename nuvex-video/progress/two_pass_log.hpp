#pragma once

#include <filesystem>

namespace nuvex::video::progress {

// A new log-file prefix for ffmpeg's two-pass encode, in `folder` (the video tools' private
// temporary folder): "nuvex-pass-<process id>-<n>", n counting from 0 across the process (one
// atomic counter, so two calls never get the same name). Nothing is created; ffmpeg adds its
// own suffixes.
std::filesystem::path two_pass_log_prefix(const std::filesystem::path& folder);

}  // namespace nuvex::video::progress
