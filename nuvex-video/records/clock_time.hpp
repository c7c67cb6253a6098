#pragma once

#include <optional>
#include <string_view>

namespace nuvex::video::records {

// Seconds from a clock text: "83", "1:23", "1:02:03.5" (seconds, minutes:seconds or
// hours:minutes:seconds; Unicode white space around it is ignored). Every part is ASCII digits,
// only the last may carry a fraction, parts after the first are below 60. Anything else gives
// nothing.
std::optional<double> parse_clock_time(std::string_view text);

}  // namespace nuvex::video::records
