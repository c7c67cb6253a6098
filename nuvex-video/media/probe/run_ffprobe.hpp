#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <stop_token>

#include "nuvex-base/concurrency/clock.hpp"
#include "nuvex-base/json/value.hpp"
#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

// How long one ffprobe run may take before its process group is killed.
inline constexpr std::chrono::seconds kFfprobeLimit{60};

// ffprobe's report of the file's format and streams ("-v error -print_format json -show_format
// -show_streams -show_stream_groups -i PATH"), as a JSON document. An ffprobe that does not know
// "-show_stream_groups" (its error text names the option) is asked once more without it; that
// second answer is final. A program that cannot be started is ToolMissing {ffprobe}: the tool's
// fault, not the file's. Out of time: ToolFailed {ffprobe, no code, "timed out after 60s"}; another
// exit code: ToolFailed {ffprobe, code, the trimmed error text}; output that is not JSON: Json.
// Blocking; a stop kills the run (Cancelled). The limit runs on `clock`.
std::expected<json::Value, errors::VideoError> run_ffprobe(const std::filesystem::path& ffprobe,
                                                           const std::filesystem::path& path, std::stop_token stop = {},
                                                           const concurrency::Clock& clock = concurrency::steady_clock());

}  // namespace nuvex::video::media
