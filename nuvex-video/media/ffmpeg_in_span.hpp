#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "nuvex-video/errors/video_error.hpp"

namespace nuvex::video::media {

// What one ffmpeg run of a media job reports: its progress as a fraction of the whole job (none
// when no fraction is known) and whether the job is retrying.
struct SpanReport {
  std::optional<double> progress{};
  bool retrying = false;
  friend bool operator==(const SpanReport&, const SpanReport&) = default;
};
using SpanCallback = std::function<void(const SpanReport&)>;

// The part of the job a run is: its own 0 to 100 percent is laid onto from ... to.
struct Span {
  double from = 0;
  double to = 0;
};

// A record's percent on the span: from + clamp(percent / 100, 0, 1) * (to - from); none without
// a duration or a percent.
std::optional<double> span_fraction(std::optional<double> duration, std::optional<double> percent, Span span);

// Runs ffmpeg (run_ffmpeg, kind Converting) on a thread of its own while the calling thread calls
// `callback` for each progress record in their order, one at a time, each with `retrying`; a slow
// callback never holds ffmpeg back (the records queue). Records still queued when the run ends
// are dropped, and no call comes after the return. The result is the run's.
std::expected<void, errors::VideoError> run_ffmpeg_in_span(std::optional<double> duration,
                                                           const std::filesystem::path& ffmpeg,
                                                           std::vector<std::string> args, const SpanCallback& callback,
                                                           std::stop_token cancel, Span span, bool retrying);

}  // namespace nuvex::video::media
