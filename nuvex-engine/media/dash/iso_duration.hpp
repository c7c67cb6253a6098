#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nuvex::engine::media {

// A duration as an MPD writes it, in whole seconds and nanoseconds.
struct MpdDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;
  double in_seconds() const { return static_cast<double>(seconds) + nanos / 1e9; }
  friend bool operator==(const MpdDuration&, const MpdDuration&) = default;
};

// An ISO 8601 duration of days, hours, minutes and seconds ("PT6.0S", "P1DT2H", "PT0.5S"); only
// the seconds may have a fraction (digits past the ninth are dropped). Years and months, which
// have no fixed length, a sign, an empty duration and totals past 2^64 - 1 seconds give none.
std::optional<MpdDuration> parse_iso_duration(std::string_view text);

}  // namespace nuvex::engine::media
