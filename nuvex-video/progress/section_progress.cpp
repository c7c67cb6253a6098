/*
 * Turns ffmpeg's report lines for one section into download records. Each call hands one line to
 * the parser state kept in the object; when that line closes a block, the gathered values become a
 * percentage, a speed and a time left. The size samples and the best percentage carry over between
 * calls, so lines must come in order, with instants that never go back.
 */
#include "nuvex-video/progress/section_progress.hpp"

#include <algorithm>
#include <cmath>

#include "nuvex-base/text/float_number.hpp"

namespace nuvex::video::progress {
namespace {

constexpr double kShortestSection = 0.001;
constexpr auto kSpeedWindow = std::chrono::seconds(3);
constexpr auto kShortestSpan = std::chrono::milliseconds(500);
// A speed factor at or below this gives no time left.
constexpr double kSlowestFactor = 0.01;

double seconds_between(SectionProgress::time_point from, SectionProgress::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

}  // namespace

SectionProgress::SectionProgress(double duration) : duration_(std::max(duration, kShortestSection)) {}

std::optional<YtdlpProgress> SectionProgress::update(std::string_view line, time_point now) {
  if (!parse_ffmpeg_progress_line(progress_, line)) return std::nullopt;
  const double done = std::clamp(progress_.out_time, 0.0, duration_);
  const double step = progress_.finished ? 100.0 : std::min(done / duration_ * 100.0, 100.0);
  best_percent_ = std::max(best_percent_, step);

  // The trim below keeps a base about 3 seconds old: with samples at 0, 1, 2, 3 and 4 s, the one
  // at 0 goes and the speed spans 1 to 4.
  if (progress_.total_size) samples_.push_back({now, *progress_.total_size});
  while (samples_.size() > 2 && now - samples_[1].at >= kSpeedWindow) samples_.pop_front();

  YtdlpProgress record;
  record.stage = YtdlpStage::Downloading;
  record.status = "downloading";
  record.downloaded_bytes = progress_.total_size;
  record.percent = best_percent_;
  if (!samples_.empty() && samples_.back().at - samples_.front().at >= kShortestSpan) {
    // A size that shrank counts as no growth, since the unsigned subtraction would wrap.
    const std::uint64_t grown = samples_.back().size >= samples_.front().size ? samples_.back().size - samples_.front().size : 0;
    record.speed = static_cast<double>(grown) / seconds_between(samples_.front().at, samples_.back().at);
  }
  if (progress_.speed && *progress_.speed > kSlowestFactor && !progress_.finished) {
    const double remaining = std::max(duration_ - done, 0.0);
    // Rounded up: 10 s of media left at factor 4 is 2.5, given as 3.
    record.eta = text::saturating_u64(std::ceil(remaining / *progress_.speed));
  }
  return record;
}

}  // namespace nuvex::video::progress
