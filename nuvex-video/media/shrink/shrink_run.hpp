#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>

#include "nuvex-video/errors/video_error.hpp"
#include "nuvex-video/media/convert/arg_list.hpp"
#include "nuvex-video/media/ffmpeg_in_span.hpp"

namespace nuvex::video::media::shrink {

// What a shrink hands every encode: the ffmpeg program, the job's cancel signal, and who sees
// each argument list just before it runs (vandu-media prints them; may be empty).
struct ShrinkRun {
  std::filesystem::path ffmpeg;
  std::stop_token cancel;
  std::function<void(const convert::ArgList&)> on_args;
};

// One encode through run_ffmpeg_in_span: its progress laid onto `span` of the job, each report
// carrying `retrying`.
std::expected<void, errors::VideoError> run_encode(const ShrinkRun& run, std::optional<double> duration,
                                                   convert::ArgList args, const SpanCallback& report, Span span,
                                                   bool retrying);

// The length of the encoded file, or kUnmeasuredSize (too large for any limit) when it cannot be
// read.
std::uint64_t measured_size(const std::filesystem::path& path);

}  // namespace nuvex::video::media::shrink
