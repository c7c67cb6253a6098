#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

using errors::MediaProblem;
using errors::VideoError;

// The problem an I/O error stands for: ENOENT missing; EACCES, EPERM and EROFS access; ENOSPC and
// EDQUOT noSpace; anything else failed.
MediaProblem io_problem(const std::error_code& error);

// Why a failed ffmpeg run (or any media step) failed, for the user: by the error's variant, and
// for a failed tool by phrases of its message (ASCII letters folded). `extension` is the input's,
// in lower case: a heic or heif input that fails to decode is `heic`.
MediaProblem classify_ffmpeg_failure(const VideoError& error, std::string_view extension);

// ToolFailed {ffmpeg, no code, message}: "ffmpeg failed: <message>".
VideoError ffmpeg_failed_error(std::string message);

}  // namespace nuvex::video::media
