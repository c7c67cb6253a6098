#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::video::progress {

// One ffmpeg run as far as its "-progress pipe:1" report lines have told it. Owned by the reader
// of that run and updated in place.
struct FfmpegProgress {
  std::optional<std::uint64_t> total_size;  // bytes written so far ("total_size")
  std::optional<double> speed;              // multiple of real time ("speed", 1.5 for "1.5x")
  double out_time = 0;                      // media seconds done ("out_time", "out_time_us", "out_time_ms")
  bool finished = false;                    // "progress=end" was read
  friend bool operator==(const FfmpegProgress&, const FfmpegProgress&) = default;
};

// Folds one report line (surrounding white space ignored; key before the first '=', exact, the
// value trimmed) into `progress`. True exactly for a "progress" line, which closes one block; its
// value "end" also sets `finished`. "speed" loses its trailing 'x's and is cleared when the rest
// does not read; "out_time" is a clock text of parts read one by one (hours:minutes:seconds with
// a fraction); "out_time_us" and "out_time_ms" are both microseconds, negative ones ignored;
// "total_size" is an unsigned count. Values that do not read, other keys and lines without '='
// change nothing.
bool parse_ffmpeg_progress_line(FfmpegProgress& progress, std::string_view line);

}  // namespace nuvex::video::progress
