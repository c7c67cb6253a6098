/*
 * Encodes music at the planned rate and, if the file is too large, once more at a rate scaled down
 * from the measured size. The result is the size of the file left at `temp`, or over_target when
 * no attempt fits.
 */
#include <algorithm>
#include <cmath>

#include "nuvex-video/media/convert/shrink_encode_args.hpp"
#include "nuvex-video/media/shrink/music_rates.hpp"
#include "nuvex-video/media/shrink/shrink_loops.hpp"
#include "nuvex-video/media/shrink/shrink_numbers.hpp"

namespace nuvex::video::media::shrink {

namespace {

using errors::VideoError;

constexpr int kMusicAttempts = 2;
// The rate of the next encode for the rate `x` that would fill 95 % of the limit.
std::uint32_t next_rate(const std::string& ext, double x) {
  if (ext == "mp3") return mp3_ladder_step(x);
  return aac_rate(x);
}

}  // namespace

std::expected<std::uint64_t, VideoError> shrink_audio(const ShrinkRun& run, const MediaFile& file,
                                                      const ShrinkPlan& plan, std::uint64_t limit,
                                                      const std::filesystem::path& temp, const SpanCallback& report) {
  std::uint32_t kbps = plan.audio_kbps.value_or(64);
  for (int attempt = 0; attempt < kMusicAttempts; ++attempt) {
    auto args = convert::build_audio_shrink_args(file, plan.ext, kbps, temp);
    if (auto ran = run_encode(run, file.duration, std::move(args), report, Span{0.0, 1.0}, attempt > 0); !ran) {
      return std::unexpected(std::move(ran.error()));
    }
    const std::uint64_t size = measured_size(temp);
    if (size <= limit) return size;
    // Size grows roughly with the rate. At 192 kbit/s, 12 MB against a limit of 10 MB gives 192 *
    // 10 * 0.95 / 12 = 152: aac takes 152, mp3 steps down to 128.
    const std::uint32_t lower = next_rate(plan.ext, kbps * static_cast<double>(limit) * 0.95 / static_cast<double>(size));
    // At the bottom rate of 32 the next step is 32 again, and a repeat would gain nothing.
    if (lower >= kbps) break;
    kbps = lower;
  }
  // The oversized file is not deleted here.
  return std::unexpected(VideoError::Media{errors::MediaProblem::over_target});
}

}  // namespace nuvex::video::media::shrink
