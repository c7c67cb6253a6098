#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

#include "nuvex-video/progress/ffmpeg_progress.hpp"
#include "nuvex-video/progress/ytdlp_progress.hpp"

namespace nuvex::video::progress {

// The progress of a download that cuts a time section, read from ffmpeg's report lines: the
// percentage of the section's media time done (never going down), the bytes written, a speed over
// about the last 3 seconds of sizes and the time left at ffmpeg's speed factor. Instants come from
// the caller's monotonic clock, so tests step them.
class SectionProgress {
 public:
  using time_point = std::chrono::steady_clock::time_point;

  // `duration`: the section's length in seconds, raised to 0.001 when shorter.
  explicit SectionProgress(double duration);

  // Folds one report line in; a record only when the line closes a report block.
  std::optional<YtdlpProgress> update(std::string_view line, time_point now);

  double duration() const { return duration_; }

 private:
  struct Sample {
    time_point at;
    std::uint64_t size;
  };

  FfmpegProgress progress_;
  std::deque<Sample> samples_;
  double duration_;
  double best_percent_ = 0;
};

}  // namespace nuvex::video::progress
