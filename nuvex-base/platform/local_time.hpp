#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <variant>

// Local wall-clock time: what the clock reads in the computer's time zone (the TZ rules the C
// library loads), without a zone attached, and the way back to an instant.
namespace nuvex::platform {

// A local date and time of day, to the nanosecond. Ordered by date, then time of day.
struct LocalDateTime {
  std::chrono::year_month_day date{};
  std::chrono::nanoseconds time_of_day{0};  // since midnight, [0, 24 h)

  friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
  friend std::strong_ordering operator<=>(const LocalDateTime& a, const LocalDateTime& b) {
    if (auto c = std::chrono::sys_days(a.date) <=> std::chrono::sys_days(b.date); c != 0) return c;
    return a.time_of_day <=> b.time_of_day;
  }
};

// The date at the given whole seconds of the day.
LocalDateTime local_at(std::chrono::year_month_day date, std::chrono::seconds time_of_day);

// The local time of an instant (localtime_r). Instants the C library cannot convert give the
// Unix epoch's date at midnight.
LocalDateTime to_local(std::chrono::system_clock::time_point instant);

// How a local date and time maps back to instants.
namespace local {
// Exactly one instant.
struct Unique {
  std::chrono::system_clock::time_point instant;
};
// The wall clock shows it twice (the hour repeated when daylight saving ends).
struct Ambiguous {
  std::chrono::system_clock::time_point earlier;
  std::chrono::system_clock::time_point later;
};
// The wall clock skips it (the hour left out when daylight saving starts).
struct Missing {};
}  // namespace local
using LocalResolution = std::variant<local::Unique, local::Ambiguous, local::Missing>;

// The instants whose local time is `time`, under the zone's current rules.
LocalResolution resolve_local(const LocalDateTime& time);

}  // namespace nuvex::platform
