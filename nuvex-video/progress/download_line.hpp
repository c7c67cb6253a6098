#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "nuvex-video/progress/ytdlp_progress.hpp"

// The readers of the tool's human lines of the tag "download".
namespace nuvex::video::progress {

// The rest of a "[download]" line: "Destination: PATH" gives only the file; a line whose first
// word is a percentage ("45.3%") gives it with the words after "of" (the total, "~" marking an
// estimate), "at" (the speed, "/s" removed), "ETA" (a clock) and "(frag" ("3/10)"), and the bytes
// done from the percentage of the total. Anything else gives none.
std::optional<YtdlpProgress> parse_download_line(std::string_view rest);

// A size such as "10.00MiB": the number before the first ASCII letter times the unit after it,
// exactly one of B, KiB, MiB, GiB, TiB, KB, kB, MB, GB; cut toward zero and held to the range.
std::optional<std::uint64_t> parse_size_text(std::string_view text);

// A clock such as "01:02:03" (3723), "00:10" (10) or "75": parts of decimal digits (an optional
// '+'), each hour or minute worth 60 of the next.
std::optional<std::uint64_t> parse_clock_seconds(std::string_view text);

}  // namespace nuvex::video::progress
