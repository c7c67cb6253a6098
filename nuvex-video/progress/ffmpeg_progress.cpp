/*
 * Folds ffmpeg's key=value report lines, one at a time, into a record the caller keeps between
 * calls. Values overwrite what earlier lines set, and the return value tells the caller when a
 * block is complete and the record worth reading.
 */
#include "nuvex-video/progress/ffmpeg_progress.hpp"

#include <string>

#include "nuvex-base/text/decimal.hpp"
#include "nuvex-base/text/float_number.hpp"
#include "nuvex-base/text/white_space.hpp"

namespace nuvex::video::progress {
namespace {

// Seconds of a clock text: each part read on its own, accumulated as seconds * 60 + part.
std::optional<double> clock_seconds(std::string_view text) {
  // "00:01:02.5" goes 0, 1, 62.5.
  double seconds = 0;
  for (;;) {
    const auto colon = text.find(':');
    const auto part = text::parse_float(text.substr(0, colon));
    if (!part) return std::nullopt;
    seconds = seconds * 60 + *part;
    if (colon == std::string_view::npos) return seconds;
    text.remove_prefix(colon + 1);
  }
}

}  // namespace

bool parse_ffmpeg_progress_line(FfmpegProgress& progress, std::string_view line) {
  line = text::trim(line);
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string_view key = line.substr(0, equals);
  std::string_view value = text::trim(line.substr(equals + 1));
  if (key == "speed") {
    while (!value.empty() && value.back() == 'x') value.remove_suffix(1);
    // Assigned even when parsing fails, so an old speed does not linger, unlike the other fields,
    // which keep their last good value.
    progress.speed = text::parse_float(value);
  } else if (key == "out_time") {
    if (const auto seconds = clock_seconds(value)) progress.out_time = *seconds;
  } else if (key == "out_time_us" || key == "out_time_ms") {
    const auto micros = text::parse_signed_decimal(value);
    // Both keys are divided by a million, so 1500000 under either name gives 1.5 seconds.
    if (micros && *micros >= 0) progress.out_time = static_cast<double>(*micros) / 1'000'000.0;
  } else if (key == "total_size") {
    if (const auto size = text::parse_decimal(value)) progress.total_size = *size;
  } else if (key == "progress") {
    if (value == "end") progress.finished = true;
    // Any value closes the block, not only "end"; finished is never set back here.
    return true;
  }
  return false;
}

}  // namespace nuvex::video::progress
