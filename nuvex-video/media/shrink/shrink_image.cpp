/*
 * Searches for picture dimensions and an encoder effort that bring the file under the limit,
 * measuring after each encode. A first result that is far too small is tried larger; one that is
 * too large gets more effort, then smaller sides. Since all attempts share one temporary file, the
 * size returned must belong to the last encode.
 */
#include <algorithm>
#include <cmath>

#include "nuvex-video/media/shrink/image_attempt.hpp"
#include "nuvex-video/media/shrink/shrink_loops.hpp"
#include "nuvex-video/media/shrink/shrink_numbers.hpp"

namespace nuvex::video::media::shrink {

namespace {

using errors::VideoError;

constexpr int kSmallerCapTries = 6;

std::uint32_t longer(std::optional<std::uint32_t> a, std::optional<std::uint32_t> b) {
  return std::max(a.value_or(0), b.value_or(0));
}

std::expected<std::uint64_t, VideoError> fits(std::uint64_t size, std::uint64_t limit) {
  if (size <= limit) return size;
  return std::unexpected(VideoError::Media{errors::MediaProblem::over_target});
}

}  // namespace

std::expected<std::uint64_t, VideoError> shrink_image(const ShrinkRun& run, const MediaFile& file,
                                                      const ShrinkPlan& plan, std::uint64_t limit,
                                                      const std::filesystem::path& temp, const SpanCallback& report) {
  const std::uint32_t src = longer(file.width, file.height);
  const std::uint32_t planned = longer(plan.width, plan.height);
  // Without planned dimensions the source's own side is used, and a plan cannot enlarge the
  // picture.
  std::uint32_t cap = planned == 0 ? src : std::min(planned, src);
  ImageShrink shrink{run, report, file, plan, temp, src, 0};
  const double lim = static_cast<double>(limit);

  auto size = image_shrink_attempt(shrink, 0, cap);
  if (!size) return size;
  if (*size <= limit) {
    // Accepts a fit at full size or one using at least 60 % of the limit. Otherwise, with 5 MB of
    // 10 MB at cap 1000, the larger try aims at 1000 * sqrt(8.5 / 5) = 1303.
    if (cap >= src || static_cast<double>(*size) >= 0.6 * lim) return size;
    // Well under the limit: one try larger, else the size that fitted once more. That repeat is
    // measured too: it is the file that stays, and its size is the one reported.
    const std::uint32_t cap2 = std::min(sat_u32(std::trunc(cap * std::sqrt(lim * 0.85 / static_cast<double>(*size)))), src);
    size = image_shrink_attempt(shrink, 0, cap2);
    if (!size || *size <= limit) return size;
    size = image_shrink_attempt(shrink, 0, cap);
    if (!size) return size;
    return fits(*size, limit);
  }
  // More effort at the same dimensions comes before giving up pixels.
  size = image_shrink_attempt(shrink, 1, cap);
  if (!size) return size;
  const std::uint32_t floor = std::min(src, kMinImageLongSide);
  for (int tries = 0; tries < kSmallerCapTries; ++tries) {
    if (*size <= limit) return size;
    // Size follows the area, hence the root: 16 MB against 10 MB at cap 2000 gives a factor of
    // 0.758 and a cap of 1516. The upper bound 0.95 forces a real step when the file is barely
    // over; the lower bound 0.5 stops one from overshooting.
    const double f = std::min(std::max(std::sqrt(lim * 0.92 / static_cast<double>(*size)), 0.5), 0.95);
    const std::uint32_t c = sat_u32(std::trunc(f * cap));
    // Below the smallest allowed side, one last encode at that side and level 2 decides.
    if (c < floor) {
      size = image_shrink_attempt(shrink, 2, floor);
      if (!size) return size;
      return fits(*size, limit);
    }
    cap = c;
    size = image_shrink_attempt(shrink, 1, cap);
    if (!size) return size;
  }
  // The sixth smaller encode has not been compared with the limit yet.
  return fits(*size, limit);
}

}  // namespace nuvex::video::media::shrink
