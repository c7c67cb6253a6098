/*
 * Runs ffmpeg on a second thread and hands its progress to the callback on the calling thread,
 * scaled to this run's part of the job. The threads share the channel and the ended flag: the
 * worker sends records, sets ended, then drops the sender, while the caller reads until it sees
 * either sign and then waits for the result.
 */
#include "nuvex-video/media/ffmpeg_in_span.hpp"

#include <algorithm>
#include <atomic>

#include "nuvex-base/concurrency/spawn.hpp"
#include "nuvex-video/ffmpeg/run_ffmpeg.hpp"

namespace nuvex::video::media {
namespace {
constexpr std::string_view kSpanTarget = "nuvex_video::media";
}

std::optional<double> span_fraction(std::optional<double> duration, std::optional<double> percent, Span span) {
  if (!duration || !percent) return std::nullopt;
  // 50 percent on a span of 0.5 to 1.0 gives 0.75; 120 percent is held at 1.0.
  return span.from + std::clamp(*percent / 100.0, 0.0, 1.0) * (span.to - span.from);
}

std::expected<void, errors::VideoError> run_ffmpeg_in_span(std::optional<double> duration,
                                                           const std::filesystem::path& ffmpeg,
                                                           std::vector<std::string> args, const SpanCallback& callback,
                                                           std::stop_token cancel, Span span, bool retrying) {
  auto [sender, records] = concurrency::make_channel<progress::YtdlpProgress>();
  std::atomic<bool> ended{false};
  ffmpeg::FfmpegRun run{duration, ffmpeg, std::move(args), std::move(cancel), nullptr, progress::YtdlpStage::Converting};
  // ffmpeg is started and waited for on this thread: the tool dies with the thread that started it.
  auto task = concurrency::spawn_scoped(
      "nuvex-ffmpeg", kSpanTarget,
      [&run, &ended, sender = std::optional(std::move(sender))](std::stop_token) mutable {
        run.progress = &*sender;
        auto result = ffmpeg::run_ffmpeg(run);
        // Set before the sender is dropped, so a receiver woken by a queued record already sees
        // the end and skips the rest.
        ended.store(true);
        sender.reset();  // wakes the receiver when nothing is queued
        return result;
      });
  if (!task) return std::unexpected(errors::VideoError::Other{task.error().message});
  for (;;) {
    auto record = records.recv();
    if (!record || ended.load()) break;
    callback(SpanReport{span_fraction(duration, record->percent, span), retrying});
  }
  // Two layers: the outer error is the thread's own failure, the inner value is ffmpeg's result.
  auto outcome = task->wait();
  if (!outcome) return std::unexpected(errors::VideoError::Other{outcome.error().message});
  return std::move(*outcome);
}

}  // namespace nuvex::video::media
