/*
 * Holds the two steps the shrink loops repeat: run one ffmpeg encode, then measure what it wrote.
 */
#include "nuvex-video/media/shrink/shrink_run.hpp"

#include <system_error>

#include "nuvex-video/media/shrink/shrink_numbers.hpp"

namespace nuvex::video::media::shrink {

std::expected<void, errors::VideoError> run_encode(const ShrinkRun& run, std::optional<double> duration,
                                                   convert::ArgList args, const SpanCallback& report, Span span,
                                                   bool retrying) {
  // Has to come before the next statement, which moves the arguments away.
  if (run.on_args) run.on_args(args);
  return run_ffmpeg_in_span(duration, run.ffmpeg, std::move(args), report, run.cancel, span, retrying);
}

std::uint64_t measured_size(const std::filesystem::path& path) {
  // With an error code a missing file does not throw; it becomes a size no limit admits.
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? kUnmeasuredSize : size;
}

}  // namespace nuvex::video::media::shrink
