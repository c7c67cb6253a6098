/*
 * Fits a video under a byte limit by encoding, measuring and correcting the rate. One first pass
 * gathers statistics that several second passes can share, because a changed bit rate alone does
 * not invalidate them. After each result that is too large, the rate is scaled by the measured
 * overshoot; after the second, the picture shrinks as well, which calls for a new first pass. The
 * loop ends with a size that fits, a failed run, a rate under the floor or no attempts left.
 */
#include <algorithm>
#include <cmath>
#include <tuple>

#include "nuvex-base/log/logger.hpp"
#include "nuvex-video/media/shrink/pass_log.hpp"
#include "nuvex-video/media/shrink/shrink_loops.hpp"
#include "nuvex-video/media/shrink/shrink_numbers.hpp"
#include "nuvex-video/media/shrink/two_pass_args.hpp"

namespace nuvex::video::media::shrink {

namespace {

using errors::VideoError;

constexpr std::string_view kShrinkLogTarget = "nuvex_video::media::shrink";
constexpr int kVideoAttempts = 3;
// A retry runs over the same spans again, so progress steps back; the `retrying` flag tells the
// receiver why.
constexpr Span kFirstPass{0.0, 0.3};
constexpr Span kSecondPass{0.3, 1.0};

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> smaller_video_size(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t s = std::min(width, height);
  // Each threshold lies one above its size, so the result is strictly smaller: 1280×720 goes to
  // 854×480, not to 720 again.
  if (s < 361) return std::nullopt;
  const std::uint32_t t = s >= 721 ? 720 : s >= 481 ? 480 : 360;
  if (width >= height) return std::pair{even_long_side(width, t, s), t};
  return std::pair{t, even_long_side(height, t, s)};
}

std::expected<std::uint64_t, VideoError> shrink_video(const ShrinkRun& run, const MediaFile& file, ShrinkPlan plan,
                                                      std::uint64_t limit, const std::filesystem::path& temp,
                                                      const std::filesystem::path& pass_log_prefix,
                                                      const SpanCallback& report) {
  const PassLog logs(pass_log_prefix);
  // The lower bound keeps the divisions below away from zero; an unknown length counts as one
  // second.
  const double d = file.duration ? std::max(*file.duration, 0.1) : 1.0;
  std::uint32_t vk = plan.video_kbps.value_or(500);
  const double ak = plan.audio_kbps ? static_cast<double>(*plan.audio_kbps) : 0.0;
  const double budget = static_cast<double>(limit) * 8 * 0.95 / d / 1000 - ak;
  // Captures by reference, so later changes to `vk` and `plan` reach the next pass without being
  // handed over.
  auto pass = [&](int number, Span span, bool retrying) {
    return run_encode(run, d, build_two_pass_args(file, plan, number, vk, logs.prefix(), temp), report, span, retrying);
  };

  if (auto first = pass(1, kFirstPass, false); !first) return std::unexpected(std::move(first.error()));
  for (int i = 0; i < kVideoAttempts; ++i) {
    if (auto second = pass(2, kSecondPass, i > 0); !second) return std::unexpected(std::move(second.error()));
    const std::uint64_t size = measured_size(temp);
    if (size <= limit) return size;
    const double actual = std::max(static_cast<double>(size) * 8 / d / 1000 - ak, 1.0);
    // Example with a limit of 10,000,000 bytes, 100 s and 96 kbit/s sound: the budget is 664. A
    // result of 10,500,000 bytes means 744 for the video, so a rate of 664 becomes 664 ÷ 744 × 664
    // × 0.97, cut to 574. An unmeasurable file gives a rate near 0 and ends the loop below.
    const double next = std::floor(budget / actual * vk * 0.97);
    log::info(kShrinkLogTarget, "the video came out over the limit; trying smaller",
              {{"size", size}, {"target", limit}, {"video", vk}, {"next", next}});
    if (next < kMinVideoKbps) break;
    vk = sat_u32(next);
    if (i != 1 || !plan.width || !plan.height) continue;
    if (const auto smaller = smaller_video_size(*plan.width, *plan.height)) {
      std::tie(plan.width, plan.height) = *smaller;
      // The old statistics describe frames of another size, so the second pass may not reuse them.
      if (auto again = pass(1, kFirstPass, true); !again) return std::unexpected(std::move(again.error()));
    }
  }
  return std::unexpected(VideoError::Media{errors::MediaProblem::over_target});
}

}  // namespace nuvex::video::media::shrink
