/*
 * Performs a single picture encode for the shrink loop: it counts the attempt, reports progress,
 * runs the encoder and measures the file written. Every attempt writes the same temporary path, so
 * a later one replaces the earlier result.
 */
#include "nuvex-video/media/shrink/image_attempt.hpp"

#include <algorithm>
#include <optional>

#include "nuvex-video/media/convert/shrink_encode_args.hpp"

namespace nuvex::video::media::shrink {

// A picture shrink reports a sixth of the job per encode, up to this.
constexpr double kImageReportCeiling = 0.9;

std::expected<std::uint64_t, errors::VideoError> image_shrink_attempt(ImageShrink& shrink, unsigned level,
                                                                      std::uint32_t aim) {
  const std::uint32_t n = ++shrink.attempts;
  // The first encode reports about 0.17 and the third 0.5; the sixth would reach 1.0 and is held
  // at 0.9.
  shrink.report(SpanReport{std::min(n / 6.0, kImageReportCeiling), false});
  // An unknown source side is 0, which no aim is below, so no cap is set then.
  const std::optional<std::uint32_t> cap = aim < shrink.source_long ? std::optional(aim) : std::nullopt;
  auto args = convert::build_image_shrink_args(shrink.file, shrink.plan.ext, cap, level, shrink.temp);
  const SpanCallback quiet = [](const SpanReport&) {};
  if (auto ran = run_encode(shrink.run, std::nullopt, std::move(args), quiet, Span{0, 1}, false); !ran) {
    return std::unexpected(std::move(ran.error()));
  }
  return measured_size(shrink.temp);
}

}  // namespace nuvex::video::media::shrink
